// The animation line's height from a random draw, the pixel row draw_line puts it on, and which
// line of a dictionary scan's run of lines lands last on each row.
#pragma once

#include <cstdint>
#include <span>

#include "console/random.hpp"

namespace lexideck::console {

// The rows the animation lines fall on: heights 300 to 450, in text rows 19 to 29.
inline constexpr int kLineTopRow = 300;
inline constexpr int kLineBottomRow = 450;

// Nearest whole number, halves to the even neighbour, whatever the floating-point environment:
// how draw_line rounds its coordinates.
double round_half_even(double value);

// random()'s value of a draw: its top 53 bits as a fraction of 1.
inline double random_fraction(std::uint64_t draw) {
  return static_cast<double>(draw >> 11) * 0x1.0p-53;
}
// The animation line's height for a value of random().
inline double line_height(double fraction) { return fraction * 150 + 300; }

// The row of the line of one draw, through the doubles as draw_line rounds its height.
int line_row(std::uint64_t draw);

// What a run of scan lines leaves on the screen: for each row kLineTopRow + r, last[r] is the
// index of the last of the draws RandomGenerator::temper(words[i]) (RandomGenerator::draw_words)
// whose line falls on that row, or kNoLine. The run is walked from its end and the walk stops
// once every row has its line, so of a long run only the last thousand or so draws are looked at.
inline constexpr int kLineRowCount = kLineBottomRow - kLineTopRow + 1;
inline constexpr std::uint32_t kNoLine = ~std::uint32_t{0};
void last_line_of_each_row(std::span<const std::uint64_t> words,
                           std::span<std::uint32_t, kLineRowCount> last);

}  // namespace lexideck::console
