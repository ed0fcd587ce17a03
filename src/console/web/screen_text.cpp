// The screen's text, row by row, for the page's live region.
#include "console/web/screen_text.hpp"

#include "charset/cp437.hpp"
#include "console/screen.hpp"

namespace lexideck::console::web {

// Turns the console's cells into UTF-8 rows and tells which rows now read differently.
// ScreenText::refresh skips rows stamped no later than its last pass, rebuilds the others here and
// compares them with its kept copies, so a row redrawn with the same text is not reported.
std::string screen_row_text(const Console& console, int row) {
  std::string out;
  for (int column = 1; column <= kColumns; ++column) {
    std::uint8_t character = ' ';
    if (console.mode() == Mode::graphics) {
      if (const auto glyph = console.recover_cell(row, column)) character = glyph->character;
    } else {
      character = console.screen().cell(row, column).character;
    }
    // What reads as a blank: the blank glyph's codes, and nothing at all.
    if (character == 0 || character == 255) character = ' ';
    charset::append_utf8(out, charset::cp437_to_unicode(character));
  }
  // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole row is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

const std::vector<int>& ScreenText::refresh(const Console& console) {
  const Screen& screen = console.screen();
  const Mode mode = console.mode();
  changed_.clear();
  const bool all = !valid_ || mode != shown_mode_;
  const bool graphics = mode == Mode::graphics;
  for (int row = 1; row <= kMostRows; ++row) {
    std::string text;
    // Rows past the mode's last skip the stamp test and compare as empty, so text left there by a
    // taller mode is cleared and reported.
    if (row <= console.rows()) {
      const std::uint64_t stamp =
          graphics ? screen.graphics_row_generation(row) : screen.text_row_generation(row);
      if (!all && stamp <= shown_generation_) continue;
      text = screen_row_text(console, row);
    }
    std::string& shown = rows_[std::size_t(row - 1)];
    if (text == shown) continue;
    shown = std::move(text);
    changed_.push_back(row);
  }
  shown_mode_ = mode;
  shown_generation_ = screen.generation();
  valid_ = true;
  return changed_;
}

}  // namespace lexideck::console::web
