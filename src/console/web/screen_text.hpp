// The text the screen shows, row by row, for the page's live region: what a screen reader reads
// of the canvas. Graphics cells are read back from their pixels by the console's glyph matching
// (a cell that is not one glyph, a line crossing it say, reads as a blank); text and start mode
// cells are the model's own. Plain C++, so it is tested without a browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.hpp"

namespace lexideck::console::web {

class ScreenText {
 public:
  // Reads the rows whose cells changed since the last refresh; the numbers (from 1) of those
  // whose text is not what it was, in order. A mode change reads every row anew.
  const std::vector<int>& refresh(const Console& console);

  // Row `row` (from 1) as UTF-8, blanks at its end left out; empty past the mode's last row.
  const std::string& row(int row) const { return rows_[std::size_t(row - 1)]; }

  // The most rows a mode has: the page keeps this many.
  static constexpr int kMostRows = kGraphicsRows;

 private:
  std::vector<std::string> rows_ = std::vector<std::string>(kMostRows);
  std::vector<int> changed_;
  Mode shown_mode_ = Mode::start;
  std::uint64_t shown_generation_ = 0;
  bool valid_ = false;
};

// Row `row` (from 1) of the screen as UTF-8, blanks at its end left out.
std::string screen_row_text(const Console& console, int row);

}  // namespace lexideck::console::web
