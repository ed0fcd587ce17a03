// The live region's text: the rows whose text changed, read back from the screen.
#include "console/web/screen_text.hpp"

#include <gtest/gtest.h>

#include "console/headless/headless_display.hpp"

namespace lexideck::console::web {
namespace {

// Members are built in the order declared: the console takes the display and its clock, so the
// display must come first. Each test gets a fresh reader that has read nothing yet.
class ScreenTextTest : public ::testing::Test {
 protected:
  headless::HeadlessDisplay display;
  Console console{display, display.clock()};
  ScreenText text;

  void print_at(int row, std::string_view line) {
    console.move_cursor(row, 1);
    console.print_text(line);
  }
};

TEST_F(ScreenTextTest, NamesOnlyTheRowsWhoseTextChanged) {
  console.set_graphics_mode();
  console.set_colour(7);
  print_at(8, "house means : huis");
  EXPECT_EQ(text.refresh(console), std::vector<int>{8}) << "the first read: every row not blank";
  EXPECT_EQ(text.row(8), "house means : huis");
  EXPECT_EQ(text.row(1), "");
  EXPECT_TRUE(text.refresh(console).empty()) << "nothing changed";

  // Only the first five cells are written, with the letters they already hold; the rest of the old
  // line still stands, so row 8 is not reported.
  print_at(8, "house");  // the same text printed again
  print_at(9, "caf\x82");
  EXPECT_EQ(text.refresh(console), std::vector<int>{9});
  EXPECT_EQ(text.row(9), "caf\u00e9") << "the PC's characters as UTF-8";
}

TEST_F(ScreenTextTest, ALineAcrossACellReadsAsABlankAndTheTextComesBack) {
  console.set_graphics_mode();
  console.set_colour(7);
  print_at(20, "ab");
  text.refresh(console);
  console.set_colour(14);
  console.draw_line(1, 19 * 16 + 8, 640, 19 * 16 + 8);  // through the middle of row 20
  EXPECT_EQ(text.refresh(console), std::vector<int>{20});
  EXPECT_EQ(text.row(20), "");
  console.set_colour(7);
  // This redraws two cells only. The line still crosses the other 78, which go on reading as
  // blanks and add nothing after "ab".
  print_at(20, "ab");
  EXPECT_EQ(text.refresh(console), std::vector<int>{20});
  EXPECT_EQ(text.row(20), "ab");
}

TEST_F(ScreenTextTest, AModeChangeReadsEveryRowAndRowsPastTheModeAreEmpty) {
  console.set_graphics_mode();
  console.set_colour(7);
  print_at(30, "bottom");
  print_at(2, "top");
  // The result is dropped: this read only sets what the next one is compared with.
  text.refresh(console);
  console.set_text_mode();
  console.set_colour(15, 1);
  print_at(2, "top");
  const std::vector<int> changed = text.refresh(console);
  EXPECT_EQ(changed, std::vector<int>{30}) << "row 2 reads the same, row 30 is gone";
  EXPECT_EQ(text.row(2), "top");
  EXPECT_EQ(text.row(30), "");
}

TEST_F(ScreenTextTest, TheStartScreenIsRead) {
  // No mode is set first, and the line ending must not show up in the row's text.
  console.write_teletype("File not found\r\n");
  EXPECT_EQ(text.refresh(console), std::vector<int>{1});
  EXPECT_EQ(text.row(1), "File not found");
}

}  // namespace
}  // namespace lexideck::console::web
