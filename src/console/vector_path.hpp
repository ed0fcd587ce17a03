// The widest vector unit the loops behind a run of scan lines are compiled for, chosen once at
// run time: the portable loops, compiled again for AVX2 and for AVX-512 on x86.
#pragma once

#include "processor.hpp"

#if LEXIDECK_X86
#define LEXIDECK_CONSOLE_X86 1
#define LEXIDECK_CONSOLE_AVX2 __attribute__((target("avx2")))
#define LEXIDECK_CONSOLE_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl")))
#else
#define LEXIDECK_CONSOLE_X86 0
#endif

namespace lexideck::console {

// SSE2 has no loops of its own here: it runs the portable ones.
using VectorPath = processor::VectorUnit;

inline VectorPath vector_path() { return processor::widest_vector_unit(); }

}  // namespace lexideck::console
