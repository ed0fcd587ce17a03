// The rows of animation lines: exact through the doubles, and fast in whole numbers.
#include "console/line_rows.hpp"

#include <algorithm>
#include <cmath>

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

[[gnu::always_inline]] inline void line_rows_from(std::span<const std::uint64_t> draws,
                                                  std::span<std::uint16_t> rows) {
  std::uint32_t near = 0;
  std::uint16_t* const out = rows.data();
  for (std::size_t i = 0; i < draws.size(); ++i) out[i] = fast_line_row(draws[i], near);
  if (near != 0) exact_line_rows(draws, rows);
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
    case VectorPath::portable: break;
  }
#else
  (void)path;
#endif
  line_rows_from(draws, rows);
}

}  // namespace lexideck::console
