// The rows of animation lines: exact through the doubles, and fast in whole numbers.
#include "console/line_rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace lexideck::console {
namespace {

// RandomGenerator::temper(word) in its top 32 bits, all the row below looks at: the temper's
// last step, y ^ (y >> 43), changes only the low 21 bits, and is left out.
[[gnu::always_inline]] inline std::uint64_t tempered_high_bits(std::uint64_t y) {
  y ^= (y >> 29) & 0x5555555555555555u;
  y ^= (y << 17) & 0x71D67FFFEDA60000u;
  return y ^ ((y << 37) & 0xFFF7EEE000000000u);
}

// The row offsets (0 to 150) of the lines of the draws temper(words[i]), into offsets, in whole
// numbers; not 0 where the doubles must decide.
//
// With v the draw's top 53 bits, line_height gives 300 + 150 v / 2^53 to within 2^-44 (a half
// ulp of the product below 256 and of the sum below 512), so away from a half by more than that
// the row is 300 + floor((150 v + 2^52) / 2^53). From the draw's top 32 bits alone, h, that is
// 300 + floor(A / 2^32) with A = 150 h + 2^31 whenever A's low 32 bits are 1 to 2^32 - 151: the
// other bits add less than 150 * 2^21 to 150 v + 2^52, and the distance to the half stays at
// least 2^21 (against 2^9 needed). Elsewhere (about one draw in 30 million) the doubles decide.
// A loop the compiler vectorizes.
[[gnu::always_inline]] inline std::uint32_t whole_row_offsets(std::span<const std::uint64_t> words,
                                                              std::uint8_t* offsets) {
  std::uint32_t near = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::uint64_t a = 150 * (tempered_high_bits(words[i]) >> 32) + (std::uint64_t{1} << 31);
    near |= std::uint32_t(std::uint32_t(a) - 1 >= std::uint32_t(0xFFFFFFFFu - 150));
    offsets[i] = static_cast<std::uint8_t>(a >> 32);
  }
  return near;
}

#if LEXIDECK_CONSOLE_X86
// The same loop for wider vectors: four or eight words at a time where the baseline takes two.
LEXIDECK_CONSOLE_AVX2 std::uint32_t whole_row_offsets_avx2(std::span<const std::uint64_t> words,
                                                           std::uint8_t* offsets) {
  return whole_row_offsets(words, offsets);
}
LEXIDECK_CONSOLE_AVX512 std::uint32_t whole_row_offsets_avx512(std::span<const std::uint64_t> words,
                                                               std::uint8_t* offsets) {
  return whole_row_offsets(words, offsets);
}
#endif

void row_offsets(std::span<const std::uint64_t> words, std::uint8_t* offsets, VectorPath path) {
  std::uint32_t near = 0;
#if LEXIDECK_CONSOLE_X86
  switch (std::min(path, vector_path())) {
    case VectorPath::avx512: near = whole_row_offsets_avx512(words, offsets); break;
    case VectorPath::avx2: near = whole_row_offsets_avx2(words, offsets); break;
    case VectorPath::sse2:
    case VectorPath::portable: near = whole_row_offsets(words, offsets); break;
  }
#else
  (void)path;
  near = whole_row_offsets(words, offsets);
#endif
  if (near == 0) [[likely]] return;
  for (std::size_t i = 0; i < words.size(); ++i) {
    offsets[i] = static_cast<std::uint8_t>(line_row(RandomGenerator::temper(words[i])) - kLineTopRow);
  }
}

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

std::size_t last_line_of_each_row(std::span<const std::uint64_t> words,
                                  std::span<RowLine, kLineRowCount> last, VectorPath path) {
  // From the end, the rows a chunk at a time: the first line met on a row is its last. Every
  // line is written at the end of the list, which grows by one only for a row not met before:
  // no branch on whether a row is new, which turns from likely to unlikely as the rows fill.
  // Once most rows have their line, most groups of eight lines hold no new row, and one test
  // passes over the group.
  constexpr std::size_t kChunk = 256;
  std::array<std::uint8_t, kChunk> offsets;
  std::array<std::uint8_t, kLineRowCount> met{};
  std::size_t found = 0;
  // Line `at` of the run, on row offset `row`; true when every row has its line.
  const auto take = [&](std::uint8_t row, std::size_t at) {
    const bool fresh = met[row] == 0;
    met[row] = 1;
    last[found] = {static_cast<std::uint16_t>(kLineTopRow + row), static_cast<std::uint32_t>(at)};
    found += std::size_t(fresh);
    return found == std::size_t(kLineRowCount);
  };
  for (std::size_t high = words.size(); high > 0;) {
    const std::size_t low = high > kChunk ? high - kChunk : 0;
    row_offsets(words.subspan(low, high - low), offsets.data(), path);
    std::size_t j = high - low;
    for (; j >= 8; j -= 8) {
      std::uint8_t any_new = 0;
      for (std::size_t k = 1; k <= 8; ++k) any_new |= std::uint8_t(met[offsets[j - k]] ^ 1);
      if (any_new == 0) continue;
      for (std::size_t k = 1; k <= 8; ++k) {
        if (take(offsets[j - k], low + j - k)) return found;
      }
    }
    while (j-- > 0) {
      if (take(offsets[j], low + j)) return found;
    }
    high = low;
  }
  return found;
}

}  // namespace lexideck::console
