// The ways of classifying 64 bytes at once, for the scans that inline them (stop_scan.cpp,
// entry_skip.cpp). Each instruction set supplies only a small set of operations: load a window,
// compare it with a byte, or and and the comparisons, and take their bits, one per byte; and
// the prefix sum of a mask. Every scan is written once over these. A window's stop bytes come
// from the class table (`in<kSet>`), so no way can disagree with the table about which bytes
// stop. Internal to src/fieldfile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fieldfile/byte_classes.hpp"
#include "fieldfile/stop_scan.hpp"
#include "processor.hpp"

#if LEXIDECK_X86
#include <immintrin.h>
#endif

// The vectors pass between functions that are all inlined into one compiled for their
// instruction set, so how a vector would be passed to a function of its own does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace lexideck::fieldfile::kernels {

// Bit i of the result is the parity of bits 0 to i of `bits`: six shifts.
inline std::uint64_t shifted_prefix_xor(std::uint64_t bits) {
  for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
  return bits;
}

// The reference: one byte at a time through the class table. The scans take it a byte at a time
// (kWindows false), not a window of masks at a time, which would cost a pass per mask.
struct Portable {
  static constexpr bool kWindows = false;
  template <ClassSet kSet>
  static std::uint64_t mask(const unsigned char* window) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kWindowSize; ++i) {
      if (is_in(window[i], kSet)) bits |= std::uint64_t{1} << i;
    }
    return bits;
  }
};

#if LEXIDECK_X86
#define LEXIDECK_TARGET_SSE2 __attribute__((target("sse2")))
#define LEXIDECK_TARGET_AVX2 __attribute__((target("avx2,pclmul,popcnt,bmi,bmi2")))
// avx512f gives the 64-byte registers, and avx512bw the byte compares and the operations on 64-bit
// masks.
#define LEXIDECK_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,pclmul,popcnt,bmi,bmi2")))

// A mask in the low lane of a vector register and back. The direct moves exist only on x86-64;
// a 32-bit build goes through memory, which the compiler turns into the same moves where it can.
LEXIDECK_TARGET_SSE2 inline __m128i low_lane(std::uint64_t bits) {
  return _mm_set_epi64x(0, static_cast<long long>(bits));
}
LEXIDECK_TARGET_SSE2 inline std::uint64_t low_lane_bits(__m128i lanes) {
#if defined(__x86_64__)
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(lanes));
#else
  std::uint64_t bits;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&bits), lanes);
  return bits;
#endif
}

// A carry-less multiply by all ones.
__attribute__((target("sse2,pclmul"))) inline std::uint64_t multiplied_prefix_xor(std::uint64_t bits) {
  return low_lane_bits(_mm_clmulepi64_si128(low_lane(bits), _mm_set1_epi8(-1), 0));
}

// 64 bytes as four 16-byte registers.
struct Sse2 {
  static constexpr bool kWindows = true;
  struct Lanes {
    __m128i part[4];
  };
  using Bytes = Lanes;
  LEXIDECK_TARGET_SSE2 static Bytes load(const unsigned char* at) {
    Bytes v;
    for (int i = 0; i < 4; ++i) v.part[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at) + i);
    return v;
  }
  LEXIDECK_TARGET_SSE2 static Lanes eq(const Bytes& v, unsigned char byte) {
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    Lanes lanes;
    for (int i = 0; i < 4; ++i) lanes.part[i] = _mm_cmpeq_epi8(v.part[i], wanted);
    return lanes;
  }
  LEXIDECK_TARGET_SSE2 static Lanes any(const Lanes& a, const Lanes& b) {
    Lanes lanes;
    for (int i = 0; i < 4; ++i) lanes.part[i] = _mm_or_si128(a.part[i], b.part[i]);
    return lanes;
  }
  LEXIDECK_TARGET_SSE2 static Lanes both(const Lanes& a, const Lanes& b) {
    Lanes lanes;
    for (int i = 0; i < 4; ++i) lanes.part[i] = _mm_and_si128(a.part[i], b.part[i]);
    return lanes;
  }
  LEXIDECK_TARGET_SSE2 static std::uint64_t bits(const Lanes& lanes) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(lanes.part[i]))}
              << (16 * i);
    }
    return bits;
  }
  static std::uint64_t prefix_xor(std::uint64_t bits) { return shifted_prefix_xor(bits); }
};

// 64 bytes as two 32-byte registers.
struct Avx2 {
  static constexpr bool kWindows = true;
  struct Lanes {
    __m256i part[2];
  };
  using Bytes = Lanes;
  LEXIDECK_TARGET_AVX2 static Bytes load(const unsigned char* at) {
    return {{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)),
             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at) + 1)}};
  }
  LEXIDECK_TARGET_AVX2 static Lanes eq(const Bytes& v, unsigned char byte) {
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(byte));
    return {{_mm256_cmpeq_epi8(v.part[0], wanted), _mm256_cmpeq_epi8(v.part[1], wanted)}};
  }
  LEXIDECK_TARGET_AVX2 static Lanes any(const Lanes& a, const Lanes& b) {
    return {{_mm256_or_si256(a.part[0], b.part[0]), _mm256_or_si256(a.part[1], b.part[1])}};
  }
  LEXIDECK_TARGET_AVX2 static Lanes both(const Lanes& a, const Lanes& b) {
    return {{_mm256_and_si256(a.part[0], b.part[0]), _mm256_and_si256(a.part[1], b.part[1])}};
  }
  LEXIDECK_TARGET_AVX2 static std::uint64_t bits(const Lanes& lanes) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes.part[0]))} |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(lanes.part[1]))} << 32;
  }
  LEXIDECK_TARGET_AVX2 static std::uint64_t prefix_xor(std::uint64_t bits) {
    return multiplied_prefix_xor(bits);
  }
};

// One 64-byte register; a comparison gives its bits directly, in a mask register.
struct Avx512 {
  static constexpr bool kWindows = true;
  // In a struct, as the other ways' registers are: the generic code between these operations is
  // not compiled for AVX-512 itself, only inlined into code that is.
  struct Bytes {
    __m512i part;
  };
  using Lanes = __mmask64;
  LEXIDECK_TARGET_AVX512 static Bytes load(const unsigned char* at) {
    return {_mm512_loadu_si512(at)};
  }
  LEXIDECK_TARGET_AVX512 static Lanes eq(const Bytes& v, unsigned char byte) {
    return _mm512_cmpeq_epi8_mask(v.part, _mm512_set1_epi8(static_cast<char>(byte)));
  }
  LEXIDECK_TARGET_AVX512 static Lanes any(Lanes a, Lanes b) {
    return _kor_mask64(a, b);
  }
  LEXIDECK_TARGET_AVX512 static Lanes both(Lanes a, Lanes b) {
    return _kand_mask64(a, b);
  }
  LEXIDECK_TARGET_AVX512 static std::uint64_t bits(Lanes lanes) {
    return lanes;
  }
  LEXIDECK_TARGET_AVX512 static std::uint64_t prefix_xor(
      std::uint64_t bits) {
    return multiplied_prefix_xor(bits);
  }
};
#endif

// The bytes of a class set in a window, from the class table's bytes: the one place a vector
// way learns which bytes stop.
template <typename Ops, ClassSet kSet>
[[gnu::always_inline]] inline typename Ops::Lanes in(const typename Ops::Bytes& v) {
  static_assert(kSet != 0);
  constexpr std::size_t kFirst = static_cast<std::size_t>(__builtin_ctz(kSet));
  typename Ops::Lanes lanes = Ops::eq(v, kClassBytes[kFirst]);
  for (std::size_t bit = kFirst + 1; bit < kClassBytes.size(); ++bit) {
    if ((kSet & (1u << bit)) != 0) lanes = Ops::any(lanes, Ops::eq(v, kClassBytes[bit]));
  }
  return lanes;
}

// The mask of a class set in the 64 bytes at `window`, for any way.
template <typename Ops, ClassSet kSet>
[[gnu::always_inline]] inline std::uint64_t mask_of(const unsigned char* window) {
  if constexpr (Ops::kWindows) {
    return Ops::bits(in<Ops, kSet>(Ops::load(window)));
  } else {
    return Ops::template mask<kSet>(window);
  }
}

}  // namespace lexideck::fieldfile::kernels
