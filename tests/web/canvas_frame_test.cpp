// The canvas picture follows the console and names the rows that changed.
#include "console/web/canvas_frame.hpp"

#include <gtest/gtest.h>

#include <array>

#include "console/headless/headless_display.hpp"
#include "console/palette.hpp"

namespace lexideck::console::web {
namespace {

using Rows = CanvasFrame::Rows;

// Drives a console on a headless display and checks how its screen lands in the canvas's RGBA
// bytes. Each test changes the console, calls refresh, which tells whether anything changed, and
// then looks at the changed row ranges or at single pixels. The display must be declared before
// the console, which is built from it and its clock.
class CanvasFrameTest : public ::testing::Test {
 protected:
  headless::HeadlessDisplay display;
  Console console{display, display.clock()};
  CanvasFrame frame;

  std::array<std::uint8_t, 4> pixel(int x, int y) const {
    // Pixels are four bytes each, row by row from the top: at a width of 640, (1, 50) begins at
    // byte (50 * 640 + 1) * 4 = 128004.
    const auto at = frame.rgba().subspan((std::size_t(y) * kCanvasWidth + std::size_t(x)) * 4, 4);
    return {at[0], at[1], at[2], at[3]};
  }
  static std::array<std::uint8_t, 4> rgba(int colour) {
    const Rgb c = palette_colour(colour);
    return {c.red, c.green, c.blue, 0xFF};
  }
};

TEST_F(CanvasFrameTest, FirstRefreshTakesEverythingThenOnlyWhatChanged) {
  console.set_graphics_mode();
  ASSERT_TRUE(frame.refresh(console));
  // A range names its first and last row, both included.
  EXPECT_EQ(frame.changed(), (std::vector<Rows>{{0, kCanvasHeight - 1}}));
  EXPECT_FALSE(frame.refresh(console)) << "nothing changed";

  console.set_colour(1);
  console.draw_line(1, 50, 640, 50);
  console.set_colour(14);
  console.draw_line(1, 300, 640, 300);
  console.draw_line(1, 301, 640, 301);
  ASSERT_TRUE(frame.refresh(console));
  // Rows 300 and 301 touch and are joined into one range; row 50 stands alone.
  EXPECT_EQ(frame.changed(), (std::vector<Rows>{{50, 50}, {300, 301}}));
  EXPECT_EQ(pixel(0, 50), rgba(0)) << "the line starts at x = 1";
  EXPECT_EQ(pixel(1, 50), rgba(1));
  EXPECT_EQ(pixel(639, 301), rgba(14));
  EXPECT_EQ(pixel(320, 49), rgba(0));
}

TEST_F(CanvasFrameTest, TextModeSitsInTheMiddleWithBlackAboveAndBelow) {
  console.set_graphics_mode();
  console.set_colour(15);
  // Rows 10 and 470 lie outside the 400 rows of the text picture, so drawing text cells alone
  // would leave these lines standing.
  console.draw_line(1, 10, 640, 10);
  console.draw_line(1, 470, 640, 470);
  frame.refresh(console);

  console.set_text_mode();
  console.set_colour(1, 4);
  console.move_cursor(1, 1);
  console.print_text(std::string(1, char(219)));  // a full block: every pixel foreground
  frame.invalidate();  // as the display does on a mode change
  ASSERT_TRUE(frame.refresh(console));
  EXPECT_EQ(frame.changed(), (std::vector<Rows>{{0, kCanvasHeight - 1}}));
  EXPECT_EQ(pixel(0, 10), rgba(0)) << "the graphics picture is gone above the text";
  EXPECT_EQ(pixel(0, 470), rgba(0)) << "and below it";
  EXPECT_EQ(pixel(0, kTextTop), rgba(1));
  // A cell is 8 pixels wide and 16 high, so this is the block's last pixel and x = 8 belongs to
  // the next cell.
  EXPECT_EQ(pixel(7, kTextTop + 15), rgba(1));
  EXPECT_EQ(pixel(8, kTextTop), rgba(0)) << "the cells not printed keep the cleared screen's black";

  console.move_cursor(3, 1);
  console.print_text("x");
  ASSERT_TRUE(frame.refresh(console));
  // Text row 3 starts (3 - 1) * 16 = 32 pixel rows below kTextTop and ends at 47.
  EXPECT_EQ(frame.changed(), (std::vector<Rows>{{kTextTop + 32, kTextTop + 47}}));
}

TEST_F(CanvasFrameTest, TheStartScreenShowsLikeTextMode) {
  // No mode is set first, so the picture comes from the state the console starts in.
  console.write_teletype("File not found\r\n");
  ASSERT_TRUE(frame.refresh(console));
  bool lit = false;
  for (int y = kTextTop; y < kTextTop + 16; ++y) {
    // Any one lit pixel in the first cell is enough, which keeps the test free of the glyph's
    // exact shape.
    for (int x = 0; x < 8; ++x) lit = lit || pixel(x, y) == rgba(7);
  }
  EXPECT_TRUE(lit) << "the F of the report in light grey";
}

}  // namespace
}  // namespace lexideck::console::web
