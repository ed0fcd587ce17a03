// The animation line's height from a random draw, the pixel row draw_line puts it on, and which
// line of a dictionary scan's run of lines lands last on each row.
#pragma once

#include <cstdint>
#include <span>

#include "console/random.hpp"
#include "console/vector_path.hpp"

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

// What a run of scan lines leaves on the screen: for each row some line of the run falls on, the
// index of the last of the draws RandomGenerator::temper(words[i]) (RandomGenerator::draw_words)
// whose line falls there. The run is walked from its end and the walk stops once every row has
// its line, so of a long run only the last thousand or so draws are looked at. Gives how many
// rows have a line: last[0] to last[count - 1], each row once, the latest line first. The rows
// of the draws come from the loop of `path` where the processor has it (else the next narrower);
// the walk itself is plain code.
inline constexpr int kLineRowCount = kLineBottomRow - kLineTopRow + 1;
struct RowLine {
  std::uint16_t y;     // the pixel row
  std::uint32_t line;  // the index in the run of the last line on it
  friend bool operator==(const RowLine&, const RowLine&) = default;
};
std::size_t last_line_of_each_row(std::span<const std::uint64_t> words,
                                  std::span<RowLine, kLineRowCount> last,
                                  VectorPath path = vector_path());

}  // namespace lexideck::console
