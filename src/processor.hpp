// What the processor offers the vector loops: the one check of processor features the whole
// program makes. The field reader's scans and the console's loops both take their widest path
// from here, so they can never disagree on what a processor runs.
//
// A benchmark (bench/lookup_speed) holds both programs to a narrower path by setting
// LEXIDECK_VECTOR_UNIT to portable, sse2, avx2 or avx512 in their environment: the widest unit
// is then the narrower of that one and the processor's.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define LEXIDECK_X86 1
#else
#define LEXIDECK_X86 0
#endif

namespace lexideck::processor {

// Each unit includes the ones before it. AVX2 and AVX-512 also stand for the bit counting
// instructions that came with them (POPCNT, BMI1, BMI2), and AVX-512 for its F, BW, DQ and VL
// parts, which every AVX-512 processor has.
enum class VectorUnit : std::uint8_t { portable, sse2, avx2, avx512 };

// The unit LEXIDECK_VECTOR_UNIT names, or avx512 (no cap) when it names none.
inline VectorUnit vector_unit_cap() {
  const char* named = std::getenv("LEXIDECK_VECTOR_UNIT");
  if (named == nullptr) return VectorUnit::avx512;
  constexpr const char* kNames[] = {"portable", "sse2", "avx2", "avx512"};
  for (int unit = 0; unit < 4; ++unit) {
    if (std::strcmp(named, kNames[unit]) == 0) return static_cast<VectorUnit>(unit);
  }
  return VectorUnit::avx512;
}

inline VectorUnit widest_vector_unit() {
#if LEXIDECK_X86
  static const VectorUnit widest = [] {
    const VectorUnit cap = vector_unit_cap();
    const auto capped = [cap](VectorUnit unit) { return unit < cap ? unit : cap; };
    __builtin_cpu_init();
    const bool bits = __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("bmi2");
    if (bits && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl")) {
      return capped(VectorUnit::avx512);
    }
    if (bits && __builtin_cpu_supports("avx2")) return capped(VectorUnit::avx2);
    if (__builtin_cpu_supports("sse2")) return capped(VectorUnit::sse2);
    return VectorUnit::portable;
  }();
  return widest;
#else
  return VectorUnit::portable;
#endif
}

}  // namespace lexideck::processor
