// The ways of classifying 64 bytes at once, for the scans that inline them (stop_scan.cpp,
// entry_skip.cpp). Each compares against the bytes of a class set taken from the class table,
// so no way can disagree with the table about which bytes stop. Internal to src/fieldfile.
#pragma once

#include <cstdint>

#include "fieldfile/byte_classes.hpp"
#include "fieldfile/lookup_scan.hpp"
#include "fieldfile/stop_scan.hpp"

#include "processor.hpp"

#if LEXIDECK_X86
#include <immintrin.h>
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


// What the lookups' pass over whole entries (entry_skip.cpp) needs of one window, a bit per byte.
struct PassMasks {
  std::uint64_t ends = 0;        // commas and line feeds: field ends unless inside quotes
  std::uint64_t line_feeds = 0;
  std::uint64_t quotes = 0;
  std::uint64_t broken = 0;      // NUL, Ctrl-Z, an LF not after a CR, the byte after a lone CR
  std::uint64_t unclosing = 0;   // quotes not followed by a comma or a CR: they cannot close
  std::uint64_t may_begin = 0;   // a matching word's first byte (and second), a blank, tab, quote
};


// The pass's masks from a kernel's class-set masks. The window's bytes are read with the one
// before them and the one after; in the first window of a pass (`kFirst`) the bytes below `low`
// are not the pass's, and the byte before the window is not read.
template <typename Kernel>
struct ClassPass {
  unsigned char first;
  unsigned char second;
  ClassPass(unsigned char first_byte, unsigned char second_byte)
      : first(first_byte), second(second_byte) {}
  template <bool kFirst, bool kOneByte>
  [[gnu::always_inline]] PassMasks masks(const unsigned char* bytes, std::uint64_t low) const {
    PassMasks masks;
    masks.line_feeds = Kernel::template mask<kLineFeed>(bytes);
    masks.ends = Kernel::template mask<kComma | kLineFeed>(bytes);
    masks.quotes = Kernel::template mask<kQuote>(bytes);
    const std::uint64_t after_cr =
        kFirst ? (Kernel::template mask<kCarriageReturn>(bytes) & low) << 1
               : Kernel::template mask<kCarriageReturn>(bytes - 1);
    masks.broken = Kernel::template mask<kNul | kCtrlZ>(bytes) | (masks.line_feeds ^ after_cr);
    masks.unclosing = masks.quotes & ~Kernel::template mask<kComma | kCarriageReturn>(bytes + 1);
    masks.may_begin = Kernel::equal(bytes, first) & (kOneByte ? ~std::uint64_t{0}
                                                              : Kernel::equal(bytes + 1, second));
    masks.may_begin |= Kernel::template mask<kOddWordFirst>(bytes);
    return masks;
  }
  static std::uint64_t prefix_xor(std::uint64_t bits) { return Kernel::prefix_xor(bits); }
  static constexpr bool kSlowPrefixXor = true;
};

#if LEXIDECK_X86
#define LEXIDECK_TARGET_SSE2 __attribute__((target("sse2")))
#define LEXIDECK_TARGET_AVX2 __attribute__((target("avx2,pclmul,popcnt,bmi,bmi2")))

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

// The same, 16 bytes at a time.
struct Sse2Pass {
  __m128i comma, line_feed, carriage_return, quote, ctrl_z, blank, tab, first, second;
  LEXIDECK_TARGET_SSE2 Sse2Pass(unsigned char first_byte, unsigned char second_byte)
      : comma(_mm_set1_epi8(',')),
        line_feed(_mm_set1_epi8('\n')),
        carriage_return(_mm_set1_epi8('\r')),
        quote(_mm_set1_epi8('"')),
        ctrl_z(_mm_set1_epi8(static_cast<char>(kCtrlZByte))),
        blank(_mm_set1_epi8(' ')),
        tab(_mm_set1_epi8('\t')),
        first(_mm_set1_epi8(static_cast<char>(first_byte))),
        second(_mm_set1_epi8(static_cast<char>(second_byte))) {
#if defined(__x86_64__)  // 32-bit x86 has 8 vector registers: too few to hold them all
    __asm__("" : "+x"(comma), "+x"(line_feed), "+x"(carriage_return), "+x"(quote), "+x"(ctrl_z),
            "+x"(blank), "+x"(tab), "+x"(first), "+x"(second));
#endif
  }

  LEXIDECK_TARGET_SSE2 static std::uint64_t bits(const __m128i (&parts)[4]) {
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
      bits |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(parts[part]))}
              << (16 * part);
    }
    return bits;
  }

  template <bool kFirst, bool kOneByte>
  LEXIDECK_TARGET_SSE2 PassMasks masks(const unsigned char* bytes, std::uint64_t low) const {
    __m128i ends[4], line_feeds[4], quotes[4], broken[4], unclosing[4], may_begin[4];
    __m128i crs[4];
    for (int part = 0; part < 4; ++part) {
      const unsigned char* at = bytes + 16 * part;
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
      const __m128i lf = _mm_cmpeq_epi8(v, line_feed);
      const __m128i cr = _mm_cmpeq_epi8(v, carriage_return);
      crs[part] = cr;
      const __m128i q = _mm_cmpeq_epi8(v, quote);
      line_feeds[part] = lf;
      ends[part] = _mm_or_si128(_mm_cmpeq_epi8(v, comma), lf);
      quotes[part] = q;
      broken[part] = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                     _mm_cmpeq_epi8(v, ctrl_z));
      if (!kFirst) {
        const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1));
        broken[part] = _mm_or_si128(
            broken[part], _mm_xor_si128(lf, _mm_cmpeq_epi8(previous, carriage_return)));
      }
      unclosing[part] = _mm_andnot_si128(
          _mm_or_si128(_mm_cmpeq_epi8(next, comma), _mm_cmpeq_epi8(next, carriage_return)),
          q);
      __m128i begins = _mm_cmpeq_epi8(v, first);
      if (!kOneByte) begins = _mm_and_si128(begins, _mm_cmpeq_epi8(next, second));
      may_begin[part] = _mm_or_si128(
          _mm_or_si128(begins, q),
          _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)));
    }
    PassMasks masks;
    masks.ends = bits(ends);
    masks.line_feeds = bits(line_feeds);
    masks.quotes = bits(quotes);
    masks.broken = bits(broken);
    if (kFirst) masks.broken |= masks.line_feeds ^ ((bits(crs) & low) << 1);
    masks.unclosing = bits(unclosing);
    masks.may_begin = bits(may_begin);
    return masks;
  }
  // Without a carry-less multiply the prefix sum is six shifts: windows without quotes skip it.
  static std::uint64_t prefix_xor(std::uint64_t bits) { return Portable::prefix_xor(bits); }
  static constexpr bool kSlowPrefixXor = true;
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

// The pass's masks 32 bytes at a time, every class set or'ed together before its bits are taken.
struct Avx2Pass {
  __m256i comma, line_feed, carriage_return, quote, ctrl_z, blank, tab, first, second;
  __m128i ones;
  LEXIDECK_TARGET_AVX2 Avx2Pass(unsigned char first_byte, unsigned char second_byte)
      : comma(_mm256_set1_epi8(',')),
        line_feed(_mm256_set1_epi8('\n')),
        carriage_return(_mm256_set1_epi8('\r')),
        quote(_mm256_set1_epi8('"')),
        ctrl_z(_mm256_set1_epi8(static_cast<char>(kCtrlZByte))),
        blank(_mm256_set1_epi8(' ')),
        tab(_mm256_set1_epi8('\t')),
        first(_mm256_set1_epi8(static_cast<char>(first_byte))),
        second(_mm256_set1_epi8(static_cast<char>(second_byte))),
        ones(_mm_set1_epi8(-1)) {
#if defined(__x86_64__)  // 32-bit x86 has 8 vector registers: too few to hold them all
    __asm__("" : "+x"(comma), "+x"(line_feed), "+x"(carriage_return), "+x"(quote), "+x"(ctrl_z),
            "+x"(blank), "+x"(tab), "+x"(first), "+x"(second), "+x"(ones));
#endif
  }

  LEXIDECK_TARGET_AVX2 static std::uint64_t bits(__m256i low_half, __m256i high_half) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low_half))} |
           std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high_half))} << 32;
  }

  template <bool kFirst, bool kOneByte>
  LEXIDECK_TARGET_AVX2 PassMasks masks(const unsigned char* bytes, std::uint64_t low) const {
    __m256i ends[2], line_feeds[2], quotes[2], broken[2], unclosing[2], may_begin[2];
    __m256i crs[2];
    for (int half = 0; half < 2; ++half) {
      const unsigned char* at = bytes + 32 * half;
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
      const __m256i lf = _mm256_cmpeq_epi8(v, line_feed);
      const __m256i cr = _mm256_cmpeq_epi8(v, carriage_return);
      crs[half] = cr;
      const __m256i q = _mm256_cmpeq_epi8(v, quote);
      line_feeds[half] = lf;
      ends[half] = _mm256_or_si256(_mm256_cmpeq_epi8(v, comma), lf);
      quotes[half] = q;
      broken[half] = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                                     _mm256_cmpeq_epi8(v, ctrl_z));
      if (!kFirst) {
        const __m256i previous = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
        broken[half] = _mm256_or_si256(
            broken[half], _mm256_xor_si256(lf, _mm256_cmpeq_epi8(previous, carriage_return)));
      }
      unclosing[half] = _mm256_andnot_si256(
          _mm256_or_si256(_mm256_cmpeq_epi8(next, comma), _mm256_cmpeq_epi8(next, carriage_return)),
          q);
      __m256i begins = _mm256_cmpeq_epi8(v, first);
      if (!kOneByte) begins = _mm256_and_si256(begins, _mm256_cmpeq_epi8(next, second));
      may_begin[half] = _mm256_or_si256(
          _mm256_or_si256(begins, q),
          _mm256_or_si256(_mm256_cmpeq_epi8(v, blank), _mm256_cmpeq_epi8(v, tab)));
    }
    PassMasks masks;
    masks.ends = bits(ends[0], ends[1]);
    masks.line_feeds = bits(line_feeds[0], line_feeds[1]);
    masks.quotes = bits(quotes[0], quotes[1]);
    masks.broken = bits(broken[0], broken[1]);
    if (kFirst) masks.broken |= masks.line_feeds ^ ((bits(crs[0], crs[1]) & low) << 1);
    masks.unclosing = bits(unclosing[0], unclosing[1]);
    masks.may_begin = bits(may_begin[0], may_begin[1]);
    return masks;
  }
  LEXIDECK_TARGET_AVX2 std::uint64_t prefix_xor(std::uint64_t bits) const {
    return low_lane_bits(_mm_clmulepi64_si128(low_lane(bits), ones, 0));
  }
  static constexpr bool kSlowPrefixXor = false;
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
    return low_lane_bits(_mm_clmulepi64_si128(low_lane(bits), _mm_set1_epi8(-1), 0));
  }
};

// The pass's masks with every compare constant held in a register across the windows.
struct Avx512Pass {
  __m512i comma, line_feed, carriage_return, quote, ctrl_z, blank, tab, first, second;
  __m128i ones;
  LEXIDECK_TARGET_AVX512 Avx512Pass(unsigned char first_byte, unsigned char second_byte)
      : comma(_mm512_set1_epi8(',')),
        line_feed(_mm512_set1_epi8('\n')),
        carriage_return(_mm512_set1_epi8('\r')),
        quote(_mm512_set1_epi8('"')),
        ctrl_z(_mm512_set1_epi8(static_cast<char>(kCtrlZByte))),
        blank(_mm512_set1_epi8(' ')),
        tab(_mm512_set1_epi8('\t')),
        first(_mm512_set1_epi8(static_cast<char>(first_byte))),
        second(_mm512_set1_epi8(static_cast<char>(second_byte))),
        ones(_mm_set1_epi8(-1)) {
    // Opaque to the compiler, which would otherwise make the constants afresh in every window.
#if defined(__x86_64__)  // 32-bit x86 has 8 vector registers: too few to hold them all
    __asm__("" : "+v"(comma), "+v"(line_feed), "+v"(carriage_return), "+v"(quote), "+v"(ctrl_z),
            "+v"(blank), "+v"(tab), "+v"(first), "+v"(second), "+v"(ones));
#endif
  }
  // The sets are or'ed as masks (the mask registers' own instructions), so that each reaches
  // the general registers once.
  template <bool kFirst, bool kOneByte>
  LEXIDECK_TARGET_AVX512 PassMasks masks(const unsigned char* bytes, std::uint64_t low) const {
    const __m512i v = _mm512_loadu_si512(bytes);
    const __m512i next = _mm512_loadu_si512(bytes + 1);
    const __mmask64 lf = _mm512_cmpeq_epi8_mask(v, line_feed);
    const __mmask64 quotes = _mm512_cmpeq_epi8_mask(v, quote);
    const __mmask64 after_cr =
        kFirst ? (_mm512_cmpeq_epi8_mask(v, carriage_return) & low) << 1
               : _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(bytes - 1), carriage_return);
    const __mmask64 stray =
        _kor_mask64(_mm512_testn_epi8_mask(v, v), _mm512_cmpeq_epi8_mask(v, ctrl_z));
    const __mmask64 separator_next =
        _kor_mask64(_mm512_cmpeq_epi8_mask(next, comma), _mm512_cmpeq_epi8_mask(next, carriage_return));
    __mmask64 begins = _mm512_cmpeq_epi8_mask(v, first);
    if (!kOneByte) begins = _kand_mask64(begins, _mm512_cmpeq_epi8_mask(next, second));
    const __mmask64 odd =
        _kor_mask64(_mm512_cmpeq_epi8_mask(v, blank), _mm512_cmpeq_epi8_mask(v, tab));
    PassMasks masks;
    masks.line_feeds = lf;
    masks.ends = _kor_mask64(_mm512_cmpeq_epi8_mask(v, comma), lf);
    masks.quotes = quotes;
    masks.broken = _kor_mask64(stray, _kxor_mask64(lf, after_cr));
    masks.unclosing = _kandn_mask64(separator_next, quotes);
    masks.may_begin = _kor_mask64(_kor_mask64(begins, odd), quotes);
    return masks;
  }
  LEXIDECK_TARGET_AVX512 std::uint64_t prefix_xor(std::uint64_t bits) const {
    return low_lane_bits(_mm_clmulepi64_si128(low_lane(bits), ones, 0));
  }
  static constexpr bool kSlowPrefixXor = false;
};
#endif

}  // namespace lexideck::fieldfile::kernels
