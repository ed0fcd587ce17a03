// The text cursor the window shows on the last text screen: an underline on two pixel lines of
// the cursor's cell, in that cell's foreground colour, blinking twice as fast as blinking text.
#include "console/window/text_cursor.hpp"

#include <gtest/gtest.h>

#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/headless/headless_display.hpp"
#include "console/render.hpp"

namespace lexideck::console::window {
namespace {

using namespace std::chrono_literals;

TEST(TextCursor, IsAnUnderlineInTheCellsForegroundWhereTheProgramLeftTheCursor) {
  struct Case {
    const char* what;
    int row;         // moved to, then `text` printed
    int column;
    const char* text;
    int foreground;
    int shown_row;   // where the underline must be, and its colour
    int shown_column;
    int shown_colour;
  };
  const Case cases[] = {
      {"the exit picture's row 23", 23, 1, "", 7, 23, 1, 7},
      {"after the fatal exit's lines", 5, 1, "", 7, 5, 1, 7},
      {"in a cell printed in yellow", 10, 5, "", 14, 10, 5, 14},
      {"after text, in the colour of the cell after it", 10, 5, "abc", 14, 10, 8, 7},
      {"a pending wrap shows in column 80, in its colour", 3, 75, "123456", 12, 3, 80, 12},
      {"the last cell of the screen", 25, 80, "", 9, 25, 80, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::HeadlessDisplay display;
    Console console(display, display.clock());
    console.set_text_mode();
    console.set_colour(c.foreground, 1);
    console.move_cursor(c.row, c.column);
    console.print_text(c.text);
    if (*c.text == 0) {
      // A blank printed and the cursor put back: the cell takes the colours.
      console.print_text(" ");
      console.move_cursor(c.row, c.column);
    }
    const Raster before = render_colours(console);
    std::vector<std::uint8_t> colours = before.colours;
    const int first = draw_text_cursor(colours, console);
    EXPECT_EQ(first, (c.shown_row - 1) * 16 + kCursorFirstLine);
    int changed = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 640; ++x) {
        const std::size_t i = std::size_t(y) * 640 + std::size_t(x);
        const bool underline = x / 8 + 1 == c.shown_column && y / 16 + 1 == c.shown_row &&
                               y % 16 >= kCursorFirstLine && y % 16 <= kCursorLastLine;
        if (underline) {
          EXPECT_EQ(colours[i], c.shown_colour) << x << "," << y;
        } else if (colours[i] != before.colours[i]) {
          ++changed;
        }
      }
    }
    EXPECT_EQ(changed, 0) << "pixels outside the underline changed";
  }
}

TEST(TextCursor, BlinksTwiceAsFastAsBlinkingText) {
  const std::chrono::steady_clock::time_point start{};
  EXPECT_TRUE(text_cursor_shown_at(start));
  EXPECT_TRUE(text_cursor_shown_at(start + 249ms));
  EXPECT_FALSE(text_cursor_shown_at(start + 250ms));
  EXPECT_TRUE(text_cursor_shown_at(start + 500ms));
  EXPECT_EQ(until_text_cursor_turns(start + 100ms), 150ms);
}

}  // namespace
}  // namespace lexideck::console::window
