// The text cursor's underline and its blink.
#include "console/window/text_cursor.hpp"

#include <algorithm>

#include "console/console.hpp"

namespace lexideck::console::window {

bool text_cursor_shown_at(std::chrono::steady_clock::time_point time) {
  // Whole half periods since the clock's epoch, shown on even ones: 600 ms gives 2, shown; 300 ms
  // gives 1, hidden.
  return (time.time_since_epoch() / kCursorHalfPeriod) % 2 == 0;
}

std::chrono::steady_clock::duration until_text_cursor_turns(std::chrono::steady_clock::time_point now) {
  // Never zero: exactly on a turn it gives the full 250 ms, so a wait built on it cannot spin.
  return kCursorHalfPeriod - now.time_since_epoch() % kCursorHalfPeriod;
}

int draw_text_cursor(std::vector<std::uint8_t>& colours, const Console& console) {
  const int row = std::clamp(console.cursor_row(), 1, kTextRows);
  const int column = std::clamp(console.cursor_column(), 1, kColumns);
  const std::uint8_t colour = console.screen().cell(row, column).foreground & 15u;
  const int top = (row - 1) * kCellHeight;
  for (int line = kCursorFirstLine; line <= kCursorLastLine; ++line) {
    const auto start = colours.begin() + std::ptrdiff_t(top + line) * kScreenWidth +
                       std::ptrdiff_t(column - 1) * kCellWidth;
    std::fill(start, start + kCellWidth, colour);
  }
  // The caller marks the underline's rows changed from here.
  return top + kCursorFirstLine;
}

}  // namespace lexideck::console::window
