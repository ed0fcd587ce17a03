// The exit screen: the 80x25 picture, the cursor left under it, and the program's end.
#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

using ExitScreen = ProgramTest;

TEST_F(ExitScreen, PaintsTheFarewellPictureAndEnds) {
  write_standard_files();
  EXPECT_EQ(run(keys({"5"})), 0);
  EXPECT_EQ(platform.commands, (std::vector<std::string>{"break off", "break on"}));
  EXPECT_EQ(display.inner.mode_changes(),
            (std::vector<console::Mode>{console::Mode::graphics, console::Mode::text,
                                        console::Mode::start}));
  EXPECT_TRUE(display.inner.program_ended());
  EXPECT_EQ(console.cursor_row(), 23);
  EXPECT_EQ(console.cursor_column(), 1);

  // What each cell of the picture should hold.
  struct Text {
    int row, column;
    std::string text;
  };
  const std::vector<Text> texts{{4, 33, "Lexi deck - 1"},
                                {6, 39, "by"},
                                {8, 34, "ORVANEX-LABS"},
                                {10, 20, std::string(40, '\xC4')},
                                {12, 33, "See you later"}};
  const auto expected = [&](int r, int c) -> console::TextCell {
    for (const Text& t : texts) {
      if (r == t.row && c >= t.column && c < t.column + static_cast<int>(t.text.size())) {
        return {static_cast<std::uint8_t>(t.text[std::size_t(c - t.column)]), 14, 4};
      }
    }
    if (r >= 4 && r <= 18 && c >= 20 && c <= 59) return {219, 4, 0};
    if (r <= 22) return {178, 1, 0};
    return {32, 7, 0};
  };
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const console::TextCell want = expected(r, c);
      const console::TextCell& got = cell(r, c);
      ASSERT_TRUE(got == want) << "row " << r << " column " << c << ": code " << int(got.character)
                               << " colours " << int(got.foreground) << "/"
                               << int(got.background);
    }
  }
}

TEST_F(ExitScreen, EndsEvenWhenBreakOnCannotRun) {
  // The failure takes the general route; the fatal error exit's own "break on" fails too and is
  // skipped, so the program still ends, once.
  write_standard_files();
  platform.failing_command = "break on";
  EXPECT_EQ(run(keys({"5"})), 0);
  EXPECT_EQ(platform.commands, (std::vector<std::string>{"break off", "break on", "break on"}));
  EXPECT_EQ(row(1), "Error in Lexi deck");
  EXPECT_EQ(row(2), "");
  EXPECT_TRUE(display.inner.program_ended());
}

}  // namespace
}  // namespace lexideck::app::testing
