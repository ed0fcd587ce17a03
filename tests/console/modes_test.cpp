// Screen modes, colours and the cursor: what each switch resets, what each mode accepts, and
// the teletype writer of the failure report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_fixture.hpp"

namespace lexideck::console {
namespace {

using Modes = ConsoleTest;

// The fixture is built anew for each test, so no mode is in force from a neighbour. Construction
// alone must leave the display's list of mode changes empty, which the later tests rely on when
// they compare that whole list.
TEST_F(Modes, StartsInStartMode) {
  EXPECT_EQ(console.mode(), Mode::start);
  EXPECT_TRUE(display.mode_changes().empty());
}

// Text mode is used first to leave traces in everything the switch has to reset: colours, cursor
// and screen text. The viewport ends one row above the screen's last row, so 30 rows give a bottom
// of 29.
TEST_F(Modes, GraphicsModeResetsScreenCursorAndColour) {
  console.set_text_mode();
  console.set_colour(3, 2);
  console.move_cursor(10, 10);
  console.print_text("text");
  console.set_graphics_mode();
  EXPECT_EQ(console.mode(), Mode::graphics);
  EXPECT_EQ(console.rows(), 30);
  EXPECT_EQ(console.viewport_bottom(), 29);
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(console.foreground(), 15);
  for (int r = 1; r <= 30; ++r) EXPECT_TRUE(row_is_black(r));
  EXPECT_EQ(display.mode_changes(), (std::vector<Mode>{Mode::text, Mode::graphics}));
}

// Asking for the mode in force must not act as a hidden clear. After "keep" from column 5 the
// cursor stands at 5 + 4 = 9 and stays there, and four calls leave just two entries in the
// display's list.
TEST_F(Modes, SwitchingToTheModeInForceDoesNothing) {
  console.set_graphics_mode();
  console.set_colour(4);
  console.move_cursor(5, 5);
  console.print_text("keep");
  console.set_graphics_mode();
  EXPECT_EQ(row(5), "    keep");
  EXPECT_EQ(console.cursor_column(), 9);
  EXPECT_EQ(console.foreground(), 4);

  console.set_text_mode();
  console.set_colour(14, 4);
  console.move_cursor(3, 1);
  console.print_text("keep");
  console.set_text_mode();
  EXPECT_EQ(row(3), "keep");
  EXPECT_EQ(console.foreground(), 14);
  EXPECT_EQ(console.background(), 4);
  EXPECT_EQ(display.mode_changes(), (std::vector<Mode>{Mode::graphics, Mode::text}));
}

TEST_F(Modes, TextModeClearsToLightGreyOnBlack) {
  console.set_graphics_mode();
  console.move_cursor(10, 10);
  console.set_text_mode();
  EXPECT_EQ(console.rows(), 25);
  EXPECT_EQ(console.viewport_bottom(), 24);
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(console.foreground(), 7);
  EXPECT_EQ(console.background(), 0);
  for (int r = 1; r <= 25; ++r) {
    // ASSERT leaves the test at the first wrong cell; with EXPECT a failed clear could report up
    // to 25 * 80 = 2000 of them.
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(console.screen().cell(r, c), (TextCell{32, 7, 0}));
  }
}

// Going back to start mode is a switch without a clear: the text cells stay readable, so
// "farewell" is still on row 1 when the program ends. A restore while already in start mode is not
// reported to the display.
TEST_F(Modes, RestoringStartModeKeepsTheLastScreenForTheDisplay) {
  console.restore_start_mode();
  EXPECT_TRUE(display.mode_changes().empty()) << "already in start mode";
  console.set_graphics_mode();
  console.set_text_mode();
  console.print_text("farewell");
  console.restore_start_mode();
  EXPECT_EQ(console.mode(), Mode::start);
  EXPECT_EQ(display.mode_changes(),
            (std::vector<Mode>{Mode::graphics, Mode::text, Mode::start}));
  EXPECT_EQ(row(1), "farewell");
  console.end_of_program();
  EXPECT_TRUE(display.program_ended());
}

// Graphics mode has rows 26 to 30, which the 25-row text cells lack. A cursor left there is
// brought to row 25 with its column kept; rows up to 25 pass unchanged.
TEST_F(Modes, RestoringStartModeBringsTheCursorOntoItsRows) {
  struct Case {
    int row;
    int expected_row;
  };
  const Case cases[] = {{10, 10}, {25, 25}, {26, 25}, {30, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    console.set_graphics_mode();
    // Column 79 leaves room for exactly the two characters of "xy", so the fit rule does not move
    // them to another row and 'x' must land on the expected row itself.
    console.move_cursor(c.row, 79);
    console.restore_start_mode();
    EXPECT_EQ(console.cursor_row(), c.expected_row);
    EXPECT_EQ(console.cursor_column(), 79);
    // The start-mode text cells have 25 rows; a print and a line end stay on them.
    console.print_line("xy");
    EXPECT_EQ(console.screen().cell(c.expected_row, 79).character, 'x');
    EXPECT_LE(console.cursor_row(), 25);
  }
}

// Both halves print on the screen's last row, which lies outside the viewport, so a clear that
// stopped at the viewport's bottom would fail here. In text mode the blanks take the colours in
// force: {32, 2, 1}, not the 7 on 0 of a fresh switch.
TEST_F(Modes, ClearScreenKeepsTheColours) {
  console.set_graphics_mode();
  console.set_colour(9);
  console.move_cursor(30, 70);
  console.print_text("x");
  console.clear_screen();
  for (int r = 1; r <= 30; ++r) EXPECT_TRUE(row_is_black(r));
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(console.foreground(), 9);

  console.set_text_mode();
  console.set_colour(2, 1);
  console.move_cursor(25, 80);
  console.print_text("x");
  console.clear_screen();
  EXPECT_EQ(console.screen().cell(25, 80), (TextCell{32, 2, 1}));
  EXPECT_EQ(console.cursor_row(), 1);
  EXPECT_EQ(console.foreground(), 2);
}

TEST_F(Modes, ColourRangesPerMode) {
  struct Case {
    Mode mode;
    int foreground;
    // Since -1 selects the other overload, it cannot serve as a bad background; -2 is the negative
    // one in the table.
    int background;  // -1: the one-argument form
    bool accepted;
  };
  const Case cases[] = {
      {Mode::graphics, 0, -1, true},   {Mode::graphics, 15, -1, true},
      {Mode::graphics, 16, -1, false}, {Mode::graphics, -1, -1, false},
      {Mode::graphics, 7, 0, false},  // no background in graphics mode
      {Mode::text, 31, -1, true},      {Mode::text, 32, -1, false},
      {Mode::text, -1, -1, false},     {Mode::text, 31, 15, true},
      {Mode::text, 0, 0, true},        {Mode::text, 32, 0, false},
      {Mode::text, 7, 16, false},      {Mode::text, 7, -2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.mode == Mode::graphics ? "graphics " : "text ")
                                      << c.foreground << "," << c.background);
    if (c.mode == Mode::graphics) {
      console.set_graphics_mode();
    } else {
      console.set_text_mode();
    }
    // Cases share one console, so this is what the last accepted case left. For text 7,16 it is 0
    // from the case 0,0: the foreground 7 is valid by itself, and the check shows that it is not
    // stored when the background is refused.
    const int before = console.foreground();
    auto call = [&] {
      if (c.background == -1) {
        console.set_colour(c.foreground);
      } else {
        console.set_colour(c.foreground, c.background);
      }
    };
    if (c.accepted) {
      EXPECT_NO_THROW(call());
      EXPECT_EQ(console.foreground(), c.foreground);
    } else {
      EXPECT_TRUE(illegal_function_call(call));
      EXPECT_EQ(console.foreground(), before) << "a refused colour changes nothing";
    }
  }
}

// The accepted range goes up to 15, but 12 is stored as 12 & 7 = 4. The foreground keeps its full
// value.
TEST_F(Modes, OnlyTheLowThreeBitsOfABackgroundTakeEffect) {
  console.set_text_mode();
  console.set_colour(14, 12);
  EXPECT_EQ(console.background(), 4);
  console.print_text("A");
  EXPECT_EQ(console.screen().cell(1, 1), (TextCell{'A', 14, 4}));
}

// 30 is 14 + 16. The cell holds the whole number, and the colour is reduced to 14 only when text
// mode is rendered to pixels.
TEST_F(Modes, BlinkingForegroundIsKeptInTheCell) {
  console.set_text_mode();
  console.set_colour(30);
  console.print_text("A");
  EXPECT_EQ(console.screen().cell(1, 1), (TextCell{'A', 30, 0}));
}

// The row limit follows the mode: 30 is fine in graphics mode and refused in text mode. Text row
// 25 is accepted although the viewport ends at 24, because the cursor may be placed on the last
// row.
TEST_F(Modes, CursorRangesPerMode) {
  struct Case {
    Mode mode;
    int row;
    int column;
    bool accepted;
  };
  const Case cases[] = {
      {Mode::graphics, 1, 1, true},    {Mode::graphics, 30, 80, true},
      {Mode::graphics, 31, 1, false},  {Mode::graphics, 0, 1, false},
      {Mode::graphics, 1, 0, false},   {Mode::graphics, 1, 81, false},
      {Mode::text, 25, 80, true},      {Mode::text, 26, 1, false},
      {Mode::text, 30, 1, false},      {Mode::text, 1, 81, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.column);
    if (c.mode == Mode::graphics) {
      console.set_graphics_mode();
    } else {
      console.set_text_mode();
    }
    // A known place that differs from the refused ones shows a half-done move. For 1,0 the row is
    // valid, so storing it before checking the column would leave row 1 instead of 2.
    console.move_cursor(2, 3);
    if (c.accepted) {
      console.move_cursor(c.row, c.column);
      EXPECT_EQ(console.cursor_row(), c.row);
      EXPECT_EQ(console.cursor_column(), c.column);
    } else {
      EXPECT_TRUE(illegal_function_call([&] { console.move_cursor(c.row, c.column); }));
      EXPECT_EQ(console.cursor_row(), 2);
      EXPECT_EQ(console.cursor_column(), 3);
    }
  }
}

TEST_F(Modes, TeletypeWritesTheReportOverWhateverIsShown) {
  console.set_graphics_mode();
  console.move_cursor(1, 1);
  console.print_text("title");
  console.move_cursor(8, 14);
  // Here "\r" returns to column 1 and "\n" goes down one row, so the text starts at row 9, column
  // 1. The second pair leaves the cursor at row 10, column 1.
  console.write_teletype("\r\nFile not found\a in line 0\r\n");
  EXPECT_EQ(row(9), "File not found\u2022 in line 0") << "the bell byte shows as its glyph";
  EXPECT_EQ(display.bells(), 0);
  EXPECT_EQ(console.cursor_row(), 10);
  EXPECT_EQ(console.cursor_column(), 1);
  EXPECT_EQ(row(1), "title");
}

// "ab" from column 5 leaves the cursor at 7. The line feed at row 24 scrolls the viewport up one
// row, taking "second" from row 2 to row 1, and "cd" goes on at column 7, behind six blanks. With
// print_text a line feed would have returned to column 1.
TEST_F(Modes, TeletypeLineFeedKeepsTheColumnAndScrollsAtTheBottom) {
  console.set_text_mode();
  console.move_cursor(2, 1);
  console.print_text("second");
  console.move_cursor(24, 5);
  console.write_teletype("ab\ncd");
  EXPECT_EQ(row(1), "second");
  EXPECT_EQ(row(23), "    ab");
  EXPECT_EQ(row(24), "      cd");
}

}  // namespace
}  // namespace lexideck::console
