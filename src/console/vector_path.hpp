// The widest vector unit the loops behind a run of scan lines are compiled for, chosen once at
// run time: the portable loops, compiled again for AVX2 and for AVX-512 on x86.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define LEXIDECK_CONSOLE_X86 1
#define LEXIDECK_CONSOLE_AVX2 __attribute__((target("avx2")))
#define LEXIDECK_CONSOLE_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#else
#define LEXIDECK_CONSOLE_X86 0
#endif

namespace lexideck::console {

enum class VectorPath { portable, avx2, avx512 };

inline VectorPath vector_path() {
#if LEXIDECK_CONSOLE_X86
  static const VectorPath widest = [] {
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")) {
      return VectorPath::avx512;
    }
    return __builtin_cpu_supports("avx2") ? VectorPath::avx2 : VectorPath::portable;
  }();
  return widest;
#else
  return VectorPath::portable;
#endif
}

}  // namespace lexideck::console
