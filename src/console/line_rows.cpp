// The rows of animation lines: exact through the doubles, and fast in whole numbers.
#include "console/line_rows.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#if LEXIDECK_CONSOLE_X86
#include <immintrin.h>
#endif

namespace lexideck::console {
namespace {

// With v the draw's top 53 bits, line_height gives 300 + 150 v / 2^53 to within 2^-44 (a half
// ulp of the product below 256 and of the sum below 512), so away from a half by more than that
// the row is 300 + floor((150 v + 2^52) / 2^53). From the draw's top 32 bits alone, h, that is
// 300 + floor(A / 2^32) with A = 150 h + 2^31 whenever A's low 32 bits are 1 to 2^32 - 151: the
// other bits add less than 150 * 2^21 to 150 v + 2^52, and the distance to the half stays at
// least 2^21 (against 2^9 needed). Elsewhere (about one draw in 30 million) `near` is set, and
// the doubles decide.
[[gnu::always_inline]] inline std::uint16_t fast_line_row(std::uint64_t draw, std::uint32_t& near) {
  const std::uint64_t a = 150 * (draw >> 32) + (std::uint64_t{1} << 31);
  near |= std::uint32_t(std::uint32_t(a) - 1 >= std::uint32_t(0xFFFFFFFFu - 150));
  return static_cast<std::uint16_t>(kLineTopRow + (a >> 32));
}

// Compiled once for the baseline, away from the vector paths.
[[gnu::noinline]] void exact_line_rows(std::span<const std::uint64_t> draws,
                                       std::span<std::uint16_t> rows) {
  for (std::size_t i = 0; i < draws.size(); ++i) rows[i] = static_cast<std::uint16_t>(line_row(draws[i]));
}
[[gnu::noinline]] void exact_line_rows_of_words(std::span<const std::uint64_t> words,
                                                std::span<std::uint16_t> rows) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    rows[i] = static_cast<std::uint16_t>(line_row(RandomGenerator::temper(words[i])));
  }
}

// RandomGenerator::temper(word) in its top 32 bits, all fast_line_row looks at: the temper's
// last step, y ^ (y >> 43), changes only the low 21 bits, and is left out.
[[gnu::always_inline]] inline std::uint64_t tempered_high_bits(std::uint64_t y) {
  y ^= (y >> 29) & 0x5555555555555555u;
  y ^= (y << 17) & 0x71D67FFFEDA60000u;
  return y ^ ((y << 37) & 0xFFF7EEE000000000u);
}

[[gnu::always_inline]] inline void line_rows_from(std::span<const std::uint64_t> draws,
                                                  std::span<std::uint16_t> rows) {
  std::uint32_t near = 0;
  std::uint16_t* const out = rows.data();
  for (std::size_t i = 0; i < draws.size(); ++i) out[i] = fast_line_row(draws[i], near);
  if (near != 0) exact_line_rows(draws, rows);
}

[[gnu::always_inline]] inline void line_rows_of_words_from(std::span<const std::uint64_t> words,
                                                           std::span<std::uint16_t> rows) {
  std::uint32_t near = 0;
  std::uint16_t* const out = rows.data();
  for (std::size_t i = 0; i < words.size(); ++i) {
    out[i] = fast_line_row(tempered_high_bits(words[i]), near);
  }
  if (near != 0) exact_line_rows_of_words(words, rows);
}

// Every row of the run in order, a later line on a row taking the place of an earlier one; the
// rows a cache-sized chunk at a time.
[[gnu::always_inline]] inline void last_lines_from(std::span<const std::uint64_t> words,
                                                   std::uint32_t* last) {
  std::fill(last, last + kLineRowCount, kNoLine);
  constexpr std::size_t kChunk = 512;
  std::array<std::uint16_t, kChunk> rows;
  for (std::size_t start = 0; start < words.size(); start += kChunk) {
    const auto chunk = words.subspan(start, std::min(kChunk, words.size() - start));
    line_rows_of_words_from(chunk, rows);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
      last[rows[i] - kLineTopRow] = static_cast<std::uint32_t>(start + i);
    }
  }
}

#if LEXIDECK_CONSOLE_X86
// Four or eight draws at a time where the baseline takes two.
LEXIDECK_CONSOLE_AVX2 void line_rows_avx2(std::span<const std::uint64_t> draws,
                                          std::span<std::uint16_t> rows) {
  line_rows_from(draws, rows);
}
LEXIDECK_CONSOLE_AVX512 void line_rows_avx512(std::span<const std::uint64_t> draws,
                                              std::span<std::uint16_t> rows) {
  line_rows_from(draws, rows);
}
LEXIDECK_CONSOLE_AVX2 void last_lines_avx2(std::span<const std::uint64_t> words,
                                           std::uint32_t* last) {
  last_lines_from(words, last);
}
LEXIDECK_CONSOLE_AVX512 void last_lines_avx512(std::span<const std::uint64_t> words,
                                               std::uint32_t* last) {
  last_lines_from(words, last);
}

// GCC 12 takes the intrinsics' own undefined vectors for uninitialized reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define LEXIDECK_CONSOLE_AVX512_BITALG \
  __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512bitalg")))

bool has_bitalg() {
  static const bool has = __builtin_cpu_supports("avx512bitalg");
  return has;
}

// 2^32 (300 + the row offset) + the part fast_line_row rounds on, for eight words; `near` gets
// the lanes where fast_line_row would set its `near`.
LEXIDECK_CONSOLE_AVX512_BITALG inline __m512i line_values(__m512i y, __mmask16& near) {
  constexpr int kXorAnd = 0x78;  // a ^ (b & c)
  y = _mm512_ternarylogic_epi64(y, _mm512_srli_epi64(y, 29),
                                _mm512_set1_epi64(0x5555555555555555), kXorAnd);
  y = _mm512_ternarylogic_epi64(y, _mm512_slli_epi64(y, 17),
                                _mm512_set1_epi64(0x71D67FFFEDA60000), kXorAnd);
  y = _mm512_ternarylogic_epi64(y, _mm512_slli_epi64(y, 37),
                                _mm512_set1_epi64(std::int64_t(0xFFF7EEE000000000u)), kXorAnd);
  const __m512i a = _mm512_add_epi64(_mm512_mul_epu32(_mm512_srli_epi64(y, 32), _mm512_set1_epi64(150)),
                                     _mm512_set1_epi64(std::int64_t{1} << 31));
  // The low halves (even doublewords) of a: near when their value less one is 2^32 - 151 or up.
  near |= _mm512_mask_cmpge_epu32_mask(0x5555, _mm512_sub_epi32(a, _mm512_set1_epi32(1)),
                                       _mm512_set1_epi32(std::int32_t(0xFFFFFFFFu - 150)));
  return a;
}

// The row offsets (0 to 150) of sixteen words as bytes.
LEXIDECK_CONSOLE_AVX512_BITALG inline __m128i line_offsets(const std::uint64_t* words,
                                                           std::size_t count, __mmask16& near) {
  // Lanes past the run's end are not read (they give offset 0, and are never near).
  const auto lanes = [count](std::size_t from) {
    if (from >= count) return __mmask8{0};
    return count - from >= 8 ? __mmask8{0xFF} : __mmask8((1u << (count - from)) - 1);
  };
  const __m512i low = line_values(_mm512_maskz_loadu_epi64(lanes(0), words), near);
  const __m512i high = line_values(_mm512_maskz_loadu_epi64(lanes(8), words + 8), near);
  // The high halves of the values, the offsets: the odd doublewords of both.
  const __m512i odd = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
  return _mm512_cvtepi32_epi8(_mm512_permutex2var_epi32(low, odd, high));
}

// From the run's end, 64 lines at a time: which of them fall on rows without a line yet is one
// bit test per lane against the rows found (vpshufbitqmb), and only those are looked at one by
// one. The walk ends when all rows have their line.
LEXIDECK_CONSOLE_AVX512_BITALG void last_lines_backward(std::span<const std::uint64_t> words,
                                                        std::uint32_t* last) {
  std::fill(last, last + kLineRowCount, kNoLine);
  std::uint64_t found[3] = {0, 0, 0};  // bit r % 64 of found[r / 64]: row offset r has its line
  alignas(64) std::uint8_t offsets[64];
  std::size_t high = words.size();
  while (high > 0) {
    const std::size_t low = high >= 64 ? high - 64 : 0;
    const std::size_t count = high - low;
    const std::uint64_t* const group = words.data() + low;
    __mmask16 near = 0;
    const auto left = [count](std::size_t from) { return from < count ? count - from : 0; };
    __m512i rows = _mm512_castsi128_si512(line_offsets(group, left(0), near));
    rows = _mm512_inserti32x4(rows, line_offsets(group + 16, left(16), near), 1);
    rows = _mm512_inserti32x4(rows, line_offsets(group + 32, left(32), near), 2);
    rows = _mm512_inserti32x4(rows, line_offsets(group + 48, left(48), near), 3);
    if (near != 0) {
      // About one group in half a million: the doubles decide the group's rows.
      for (std::size_t j = 0; j < 64; ++j) {
        offsets[j] = j < count ? static_cast<std::uint8_t>(
                                     line_row(RandomGenerator::temper(group[j])) - kLineTopRow)
                               : 0;
      }
      rows = _mm512_load_si512(offsets);
    }
    const __mmask64 below_64 = _mm512_cmplt_epu8_mask(rows, _mm512_set1_epi8(64));
    const __mmask64 below_128 = _mm512_cmplt_epu8_mask(rows, _mm512_set1_epi8(char(128)));
    const __mmask64 seen =
        (_mm512_bitshuffle_epi64_mask(_mm512_set1_epi64(std::int64_t(found[0])), rows) & below_64) |
        (_mm512_bitshuffle_epi64_mask(_mm512_set1_epi64(std::int64_t(found[1])), rows) &
         below_128 & ~below_64) |
        (_mm512_bitshuffle_epi64_mask(_mm512_set1_epi64(std::int64_t(found[2])), rows) &
         ~below_128);
    const std::uint64_t valid = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    std::uint64_t fresh = ~std::uint64_t(seen) & valid;
    if (fresh != 0) {
      _mm512_store_si512(offsets, rows);
      // Earliest first, so that of a row met twice in the group the later stays.
      do {
        const int j = std::countr_zero(fresh);
        fresh &= fresh - 1;
        const unsigned row = offsets[j];
        last[row] = static_cast<std::uint32_t>(low + std::size_t(j));
        found[row / 64] |= std::uint64_t{1} << (row % 64);
      } while (fresh != 0);
      if (std::popcount(found[0]) + std::popcount(found[1]) + std::popcount(found[2]) ==
          kLineRowCount) {
        return;
      }
    }
    high = low;
  }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

}  // namespace

// Without branches: the animation's heights are random, so a branch on the fraction would be
// mispredicted for every other line. Every double from 2^52 up is whole already.
double round_half_even(double value) {
  if (!(std::fabs(value) < 0x1p52)) return value;
  const auto truncated = static_cast<std::int64_t>(value);
  const std::int64_t lower = truncated - std::int64_t(double(truncated) > value);
  const double fraction = value - double(lower);
  const bool up = (fraction > 0.5) | ((fraction == 0.5) & ((lower & 1) != 0));
  return double(lower + std::int64_t(up));
}

int line_row(std::uint64_t draw) {
  return static_cast<int>(round_half_even(line_height(random_fraction(draw))));
}

void line_rows(std::span<const std::uint64_t> draws, std::span<std::uint16_t> rows,
               VectorPath path) {
#if LEXIDECK_CONSOLE_X86
  switch (std::min(path, vector_path())) {
    case VectorPath::avx512: return line_rows_avx512(draws, rows);
    case VectorPath::avx2: return line_rows_avx2(draws, rows);
    case VectorPath::sse2:
    case VectorPath::portable: break;
  }
#else
  (void)path;
#endif
  line_rows_from(draws, rows);
}

void last_line_of_each_row(std::span<const std::uint64_t> words,
                           std::span<std::uint32_t, kLineRowCount> last, VectorPath path) {
#if LEXIDECK_CONSOLE_X86
  switch (std::min(path, vector_path())) {
    case VectorPath::avx512:
      if (has_bitalg()) return last_lines_backward(words, last.data());
      return last_lines_avx512(words, last.data());
    case VectorPath::avx2: return last_lines_avx2(words, last.data());
    case VectorPath::sse2:
    case VectorPath::portable: break;
  }
#else
  (void)path;
#endif
  last_lines_from(words, last.data());
}

}  // namespace lexideck::console
