// The ways of classifying 64 bytes at once, for the scans that inline them (stop_scan.cpp,
// entry_skip.cpp). Each compares against the bytes of a class set taken from the class table,
// so no way can disagree with the table about which bytes stop. Internal to src/fieldfile.
#pragma once

#include <cstdint>

#include "fieldfile/byte_classes.hpp"
#include "fieldfile/stop_scan.hpp"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LEXIDECK_X86 1
#endif

namespace lexideck::fieldfile::kernels {

// The reference: one byte at a time through the class table.
struct Portable {
  template <ClassSet kSet>
  static std::uint64_t mask(const unsigned char* window) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kWindowSize; ++i) {
      if (is_in(window[i], kSet)) bits |= std::uint64_t{1} << i;
    }
    return bits;
  }
  static std::uint64_t equal(const unsigned char* window, unsigned char byte) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kWindowSize; ++i) {
      if (window[i] == byte) bits |= std::uint64_t{1} << i;
    }
    return bits;
  }
  // Bytes that may begin a word that begins with `first` then `second` (the byte after the
  // window's last is read too), and the bytes of `kSet`.
  template <ClassSet kSet>
  static std::uint64_t may_begin(const unsigned char* window, unsigned char first,
                                 unsigned char second) {
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < kWindowSize; ++i) {
      if ((window[i] == first && window[i + 1] == second) || is_in(window[i], kSet)) {
        bits |= std::uint64_t{1} << i;
      }
    }
    return bits;
  }
  // Bit i of the result is the parity of bits 0 to i of `bits`.
  static std::uint64_t prefix_xor(std::uint64_t bits) {
    for (int shift = 1; shift < 64; shift *= 2) bits ^= bits << shift;
    return bits;
  }
};

#if LEXIDECK_X86
#define LEXIDECK_TARGET_SSE2 __attribute__((target("sse2")))
#define LEXIDECK_TARGET_AVX2 __attribute__((target("avx2,pclmul,popcnt,bmi,bmi2")))

struct Sse2 {
  template <ClassSet kSet>
  LEXIDECK_TARGET_SSE2 static std::uint64_t mask(const unsigned char* window) {
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * part));
      __m128i hits = _mm_setzero_si128();
      for (std::size_t bit = 0; bit < kClassBytes.size(); ++bit) {
        if (kSet & (1u << bit)) {
          hits = _mm_or_si128(
              hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(kClassBytes[bit]))));
        }
      }
      bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
    }
    return bits;
  }
  LEXIDECK_TARGET_SSE2 static std::uint64_t equal(const unsigned char* window, unsigned char byte) {
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(byte));
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + 16 * part));
      bits |= std::uint64_t{static_cast<std::uint16_t>(
                  _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted)))}
              << (16 * part);
    }
    return bits;
  }
  template <ClassSet kSet>
  LEXIDECK_TARGET_SSE2 static std::uint64_t may_begin(const unsigned char* window,
                                                      unsigned char first, unsigned char second) {
    const __m128i wanted_first = _mm_set1_epi8(static_cast<char>(first));
    const __m128i wanted_second = _mm_set1_epi8(static_cast<char>(second));
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
      const unsigned char* at = window + 16 * part;
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
      __m128i hits = _mm_and_si128(_mm_cmpeq_epi8(chunk, wanted_first),
                                   _mm_cmpeq_epi8(next, wanted_second));
      for (std::size_t bit = 0; bit < kClassBytes.size(); ++bit) {
        if (kSet & (1u << bit)) {
          hits = _mm_or_si128(
              hits, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(static_cast<char>(kClassBytes[bit]))));
        }
      }
      bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(hits))} << (16 * part);
    }
    return bits;
  }
  static std::uint64_t prefix_xor(std::uint64_t bits) { return Portable::prefix_xor(bits); }
};

struct Avx2 {
  template <ClassSet kSet>
  LEXIDECK_TARGET_AVX2 static std::uint64_t mask(const unsigned char* window) {
    std::uint64_t bits = 0;
    for (int part = 0; part < 2; ++part) {
      const __m256i chunk =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 32 * part));
      __m256i hits = _mm256_setzero_si256();
      for (std::size_t bit = 0; bit < kClassBytes.size(); ++bit) {
        if (kSet & (1u << bit)) {
          hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(static_cast<char>(
                                                                    kClassBytes[bit]))));
        }
      }
      bits |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))} << (32 * part);
    }
    return bits;
  }
  LEXIDECK_TARGET_AVX2 static std::uint64_t equal(const unsigned char* window, unsigned char byte) {
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(byte));
    std::uint64_t bits = 0;
    for (int part = 0; part < 2; ++part) {
      const __m256i chunk =
          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 32 * part));
      bits |= std::uint64_t{static_cast<std::uint32_t>(
                  _mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, wanted)))}
              << (32 * part);
    }
    return bits;
  }
  template <ClassSet kSet>
  LEXIDECK_TARGET_AVX2 static std::uint64_t may_begin(const unsigned char* window,
                                                      unsigned char first, unsigned char second) {
    const __m256i wanted_first = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i wanted_second = _mm256_set1_epi8(static_cast<char>(second));
    std::uint64_t bits = 0;
    for (int part = 0; part < 2; ++part) {
      const unsigned char* at = window + 32 * part;
      const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
      __m256i hits = _mm256_and_si256(_mm256_cmpeq_epi8(chunk, wanted_first),
                                      _mm256_cmpeq_epi8(next, wanted_second));
      for (std::size_t bit = 0; bit < kClassBytes.size(); ++bit) {
        if (kSet & (1u << bit)) {
          hits = _mm256_or_si256(hits, _mm256_cmpeq_epi8(chunk, _mm256_set1_epi8(static_cast<char>(
                                                                    kClassBytes[bit]))));
        }
      }
      bits |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(hits))} << (32 * part);
    }
    return bits;
  }
  static std::uint64_t prefix_xor(std::uint64_t bits) { return Portable::prefix_xor(bits); }
};
#define LEXIDECK_TARGET_AVX512 __attribute__((target("avx512f,avx512bw,pclmul,popcnt,bmi,bmi2")))

// One 64-byte register per window, and the compares give their bit masks directly.
struct Avx512 {
  template <ClassSet kSet>
  LEXIDECK_TARGET_AVX512 static std::uint64_t mask(const unsigned char* window) {
    const __m512i chunk = _mm512_loadu_si512(window);
    std::uint64_t bits = 0;
    for (std::size_t bit = 0; bit < kClassBytes.size(); ++bit) {
      if (kSet & (1u << bit)) {
        bits |= _mm512_cmpeq_epi8_mask(chunk, _mm512_set1_epi8(static_cast<char>(kClassBytes[bit])));
      }
    }
    return bits;
  }
  LEXIDECK_TARGET_AVX512 static std::uint64_t equal(const unsigned char* window,
                                                    unsigned char byte) {
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(window),
                                  _mm512_set1_epi8(static_cast<char>(byte)));
  }
  template <ClassSet kSet>
  LEXIDECK_TARGET_AVX512 static std::uint64_t may_begin(const unsigned char* window,
                                                        unsigned char first,
                                                        unsigned char second) {
    return (equal(window, first) & equal(window + 1, second)) | mask<kSet>(window);
  }
  // A carry-less multiply by all ones.
  LEXIDECK_TARGET_AVX512 static std::uint64_t prefix_xor(std::uint64_t bits) {
    const __m128i product = _mm_clmulepi64_si128(
        _mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
  }
};
#endif


}  // namespace lexideck::fieldfile::kernels
