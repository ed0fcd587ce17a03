// The printing rules: the fit rule, deferred wrap, end of line with the viewport and the last
// row, the control codes, and the number format.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "console/key_queue.hpp"
#include "console_fixture.hpp"

namespace lexideck::console {
namespace {

// Tests start in graphics mode: 80 columns, a viewport of rows 1 to 29, and row 30 below it. The
// ones about text mode switch over themselves, which also resets cursor and colours.
class Printing : public ConsoleTest {
 protected:
  void SetUp() override { console.set_graphics_mode(); }

  // Column 81 is a valid expectation: the row is full and the wrap waits for the next glyph.
  void expect_cursor(int row, int column) const {
    EXPECT_EQ(console.cursor_row(), row);
    EXPECT_EQ(console.cursor_column(), column);
  }

  // Fills text row r with a letter so a test can see what gets replaced.
  void fill_row(int r, char letter = 'X') {
    // From column 1, 80 letters fit exactly, so nothing wraps or scrolls even on the bottom row.
    // The cursor is left at column 81; callers must move it before they print.
    console.move_cursor(r, 1);
    console.print_text(std::string(80, letter));
  }
};

// The room is 81 minus the column. An item longer than that starts a new row first, unless it
// already stands at column 1. From column 70 the room is 11, so 12 characters go to row 6 and end
// at column 13. From column 2, 100 characters fill row 6 and put 20 on row 7, ending at column 21.
TEST_F(Printing, FitRule) {
  struct Case {
    const char* what;
    int start_column;
    int length;
    int first_row;  // where the item's first character lands, from row 5
    int first_column;
    int end_row;
    int end_column;
  };
  const Case cases[] = {
      {"exactly the room left", 70, 11, 5, 70, 5, 81},
      {"one more than the room", 70, 12, 6, 1, 6, 13},
      {"a full row from column 1", 1, 80, 5, 1, 5, 81},
      {"longer than a row from column 1 wraps", 1, 100, 5, 1, 6, 21},
      {"longer than a row elsewhere starts a new row first", 2, 100, 6, 1, 7, 21},
      {"empty item at the last column", 80, 0, 5, 80, 5, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.clear_screen();
    console.move_cursor(5, c.start_column);
    std::string item(std::size_t(c.length), 'a');
    // A different first letter shows where the item begins; with 'a' throughout, a later character
    // on that cell would pass as well.
    if (!item.empty()) item[0] = 'F';
    console.print_text(item);
    if (c.length > 0) {
      EXPECT_EQ(glyph(c.first_row, c.first_column), (CellGlyph{'F', 15}));
    }
    expect_cursor(c.end_row, c.end_column);
  }
}

TEST_F(Printing, PendingWrapMovesOnlyWhenTheNextGlyphComes) {
  console.move_cursor(5, 1);
  console.print_text(std::string(80, 'a'));
  expect_cursor(5, 81);
  console.print_text("");  // an empty item is no glyph
  expect_cursor(5, 81);
  console.print_text("b");  // room 0: the fit rule starts a new row
  EXPECT_EQ(glyph(6, 1), (CellGlyph{'b', 15}));
  expect_cursor(6, 2);
}

// An item of 81 characters at column 1 stays where it is, and its last character makes the wrap
// itself.
TEST_F(Printing, WrapInsideAnItemIsDeferredToTheNextGlyph) {
  console.move_cursor(5, 1);
  console.print_text(std::string(80, 'a') + "b");
  EXPECT_EQ(row(5), std::string(80, 'a'));
  EXPECT_EQ(row(6), "b");
  expect_cursor(6, 2);
}

// The line end uses up the pending wrap: from column 81 of row 5 it goes to row 6, not to row 7.
TEST_F(Printing, FullRowFollowedByEndOfLineAdvancesOneRow) {
  console.move_cursor(5, 1);
  console.print_line(std::string(80, 'a'));
  expect_cursor(6, 1);
  EXPECT_EQ(row(6), "");
}

// The number part takes 9 columns and the name 70, which leaves the cursor at column 80 with room
// for one. " to " needs four and moves down whole, with its leading blank; "Dutch" then follows on
// the same row.
TEST_F(Printing, ItemsThatDoNotFitMoveToTheNextRow) {
  // A long first language name: " to " and the second name each go on where they fit.
  const std::string language1(70, 'L');
  console.move_cursor(6, 1);
  console.print_text("     1 - ");
  console.print_text(language1);
  console.print_text(" to ");
  console.print_line("Dutch");
  EXPECT_EQ(row(6), "     1 - " + language1);
  EXPECT_EQ(row(7), " to Dutch");
  expect_cursor(8, 1);
}

// The first two items take 5 + 9 = 14 columns, leaving room for 66. The meaning of 100 therefore
// starts on row 9 and wraps after 80.
TEST_F(Printing, ResultLineWithALongMeaning) {
  const std::string meaning(100, 'm');
  console.move_cursor(8, 1);
  console.print_text("house");
  console.print_text(" means : ");
  console.print_line(meaning);
  EXPECT_EQ(row(8), "house means :");
  EXPECT_EQ(row(9), std::string(80, 'm'));
  EXPECT_EQ(row(10), std::string(20, 'm'));
  expect_cursor(11, 1);
}

TEST_F(Printing, ClearWorkAreaBlanksRows5To16Only) {
  console.move_cursor(1, 1);
  console.print_line("title");
  console.set_colour(1);
  console.draw_line(1, 50, 640, 50);
  for (int r = 5; r <= 20; ++r) fill_row(r);
  // Drawn after the fills because a printed glyph replaces its whole cell: pixel row 300 lies in
  // text row 19, and filling that row later would wipe the line. Pixel row 50 lies in text row 4,
  // just above the cleared rows.
  console.draw_line(1, 300, 640, 300);

  console.clear_work_area();

  EXPECT_EQ(row(1), "title");
  EXPECT_EQ(console.screen().pixel(1, 50), 1) << "the frame line under the title stays";
  for (int r = 5; r <= 16; ++r) EXPECT_TRUE(row_is_black(r)) << "row " << r;
  EXPECT_EQ(row(17), std::string(80, 'X'));
  EXPECT_EQ(console.screen().pixel(1, 300), 1) << "animation lines stay";
  expect_cursor(17, 1);
}

// The rows are labelled with print_text at fixed places, so setting up scrolls nothing. The one
// line end on row 29 then moves rows 2 to 29 up by one, blanks row 29 and leaves the cursor there.
TEST_F(Printing, EndOfLineOnTheViewportsBottomRowScrolls) {
  for (int r = 1; r <= 30; ++r) {
    console.move_cursor(r, 1);
    console.print_text("row " + std::to_string(r));
  }
  console.move_cursor(29, 1);
  console.print_line("");
  EXPECT_EQ(row(1), "row 2");
  EXPECT_EQ(row(28), "row 29");
  EXPECT_EQ(row(29), "");
  EXPECT_EQ(row(30), "row 30") << "the last row lies outside the viewport";
  expect_cursor(29, 1);
}

// There is no row below 30 to go to, so the line end scrolls the viewport instead and puts the
// cursor on its bottom row, above the text just printed.
TEST_F(Printing, EndOfLineOnTheLastRowScrollsTheViewportAbove) {
  for (int r = 1; r <= 29; ++r) {
    console.move_cursor(r, 1);
    console.print_text("row " + std::to_string(r));
  }
  console.move_cursor(30, 1);
  console.print_line("last");
  EXPECT_EQ(row(30), "last") << "the last row never scrolls";
  EXPECT_EQ(row(1), "row 2");
  EXPECT_EQ(row(28), "row 29");
  EXPECT_EQ(row(29), "");
  expect_cursor(29, 1);
}

TEST_F(Printing, PendingWrapOnTheBottomRowScrollsWhenTheNextGlyphComes) {
  console.move_cursor(29, 1);
  console.print_text(std::string(80, 'a'));
  expect_cursor(29, 81);
  // Filling column 80 must not scroll yet; the scroll belongs to the glyph that follows.
  EXPECT_EQ(row(28), "");
  // With print_text the fit rule would see no room and start a new row before printing, so the
  // deferred wrap itself would not be tested.
  console.write_teletype("b");  // a glyph outside the fit rule
  EXPECT_EQ(row(28), std::string(80, 'a'));
  EXPECT_EQ(row(29), "b");
}

TEST_F(Printing, TextModeScrollsAtRow24AndBlanksInTheCurrentColours) {
  console.set_text_mode();
  console.move_cursor(25, 1);
  console.print_text("status");
  console.move_cursor(2, 1);
  console.print_text("second");
  // Set after "status" and "second" are printed, so the row blanked by the scroll can be told from
  // cells in the default 7 on 0.
  console.set_colour(14, 4);
  console.move_cursor(24, 1);
  console.print_line("bottom");
  EXPECT_EQ(row(1), "second");
  EXPECT_EQ(row(23), "bottom");
  EXPECT_EQ(row(25), "status");
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(console.screen().cell(24, c), (TextCell{32, 14, 4}));
  expect_cursor(24, 1);
}

// Each line is a full row plus a line end. If the pending wrap and the line end both advanced, the
// shade would cover alternate rows; as it is, 22 lines end with the cursor on row 23.
TEST_F(Printing, ExitScreenShadeFillCoversRows1To22) {
  console.set_text_mode();
  console.set_colour(1);
  const std::string shade(80, char(178));
  for (int i = 0; i < 22; ++i) console.print_line(shade);
  for (int r = 1; r <= 22; ++r) {
    ASSERT_EQ(console.screen().cell(r, 1), (TextCell{178, 1, 0})) << r;
    ASSERT_EQ(console.screen().cell(r, 80), (TextCell{178, 1, 0})) << r;
  }
  for (int r = 23; r <= 25; ++r) EXPECT_EQ(row(r), "") << r;
  expect_cursor(23, 1);
}

// Code 7 takes no column here, so 'b' follows 'a' directly. The teletype writer draws the same
// byte as a glyph and stays silent.
TEST_F(Printing, BellSoundsAndPrintsNothing) {
  console.move_cursor(5, 3);
  console.print_text("a\ab");
  EXPECT_EQ(display.bells(), 1);
  EXPECT_EQ(row(5), "  ab");
}

// Tab columns lie 8 apart: 9, 17 and so on up to 73. From 5 the tab prints four blanks, from 9 it
// prints eight, and from 73 or 80 it fills the row and leaves the wrap pending at 81.
TEST_F(Printing, TabPrintsBlanksToTheNextTabColumn) {
  struct Case {
    int from;
    int to;
  };
  for (const Case c : {Case{1, 9}, Case{5, 9}, Case{8, 9}, Case{9, 17}, Case{73, 81}, Case{80, 81}}) {
    SCOPED_TRACE(c.from);
    fill_row(5);
    console.move_cursor(5, c.from);
    console.print_text("\t");
    expect_cursor(5, c.to);
    for (int col = c.from; col < c.to; ++col) EXPECT_EQ(glyph(5, col), (CellGlyph{32, 0})) << col;
    // Column 81 is no cell, so the neighbour that must survive exists only for targets up to 80.
    if (c.to <= 80) {
      EXPECT_EQ(glyph(5, c.to), (CellGlyph{'X', 15}));
    }
  }
}

TEST_F(Printing, TabAtAPendingWrapStartsTheNextRow) {
  fill_row(6);
  console.move_cursor(5, 1);
  // The wrap comes first and the tab is then counted from column 1 of row 6, so eight blanks are
  // printed and the 'X' in column 9 stays.
  console.print_text(std::string(80, 'a') + "\t");  // from column 1 the item prints anyway
  expect_cursor(6, 9);
  EXPECT_EQ(row(6).substr(0, 9), "        X");
}

// Inside a printed item either code alone goes to column 1 of the next row; "cd" does not line up
// under "ab" at column 3.
TEST_F(Printing, LineFeedAndCarriageReturnEndTheLine) {
  for (const char* text : {"ab\ncd", "ab\rcd"}) {
    console.clear_screen();
    console.move_cursor(5, 3);
    console.print_text(text);
    EXPECT_EQ(row(5), "  ab");
    EXPECT_EQ(row(6), "cd");
    expect_cursor(6, 3);
  }
}

TEST_F(Printing, HomeMovesToTheTopWithoutClearing) {
  console.move_cursor(1, 1);
  console.print_text("title");
  console.move_cursor(10, 40);
  console.print_text("\x0b" "T");
  EXPECT_EQ(row(1), "Title");
  expect_cursor(1, 2);
}

// Unlike clear_screen, code 12 spares the last row. It homes the cursor to row 1, and the line end
// of print_line then moves it on to row 2.
TEST_F(Printing, CtrlLEchoClearsTheViewportAndGoesHome) {
  console.move_cursor(1, 1);
  console.print_text("title");
  console.set_colour(1);
  console.draw_line(1, 50, 640, 50);
  console.move_cursor(30, 1);
  console.print_text("last row");
  console.move_cursor(8, 14);
  console.print_line("\x0c");  // the echo of Ctrl-L in word entry
  for (int r = 1; r <= 29; ++r) EXPECT_TRUE(row_is_black(r)) << r;
  EXPECT_EQ(row(30), "last row");
  expect_cursor(2, 1);
}

// Moves stop at the edges and never wrap or scroll: right from column 80 stays at 80 and does not
// become a pending 81. Down stops at the viewport's bottom row 29 and has no effect on row 30,
// while up from 30 enters the viewport at 29.
TEST_F(Printing, CursorCodesMoveOnePlaceAndStayOnTheScreen) {
  struct Case {
    char code;
    int row;
    int column;
    int to_row;
    int to_column;
  };
  const Case cases[] = {
      {28, 5, 5, 5, 6},   {28, 5, 80, 5, 80}, {29, 5, 5, 5, 4},   {29, 5, 1, 5, 1},
      {30, 5, 5, 4, 5},   {30, 1, 5, 1, 5},   {31, 5, 5, 6, 5},   {31, 29, 5, 29, 5},
      {30, 30, 5, 29, 5}, {31, 30, 5, 30, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.code));
    // Row and column packed into one number for the failure message: row 5, column 80 shows as
    // 580.
    SCOPED_TRACE(c.row * 100 + c.column);
    console.move_cursor(c.row, c.column);
    console.print_text(std::string(1, c.code));
    expect_cursor(c.to_row, c.to_column);
  }
  for (int r = 1; r <= 30; ++r) EXPECT_TRUE(row_is_black(r)) << "cursor codes draw nothing";
}

TEST_F(Printing, LowCodesThatAreNotControlCodesPrintTheirGlyphs) {
  std::string codes;
  for (int code = 1; code <= 31; ++code) {
    // Leaves codes 1 to 6, 8 and 14 to 27, 21 in all. Code 8 is among them: a backspace is drawn,
    // not obeyed.
    if (code == 7 || (code >= 9 && code <= 13) || code >= 28) continue;
    codes += char(code);
  }
  console.move_cursor(5, 1);
  console.print_text(codes);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(glyph(5, int(i) + 1), (CellGlyph{std::uint8_t(codes[i]), 15})) << int(codes[i]);
  }
}

// The key's echo is two bytes, a zero and then the scan code, which shows as 'K'. The zero still
// takes a column and blanks the 'X' there, and the line end leaves the rest of the row as it was.
TEST_F(Printing, ExtendedKeyEchoShowsTwoGlyphs) {
  fill_row(8);
  console.set_colour(1);
  console.move_cursor(8, 14);
  console.print_line(extended_key(kScanLeft));
  EXPECT_EQ(glyph(8, 14), (CellGlyph{32, 0})) << "code 0 shows the blank glyph";
  EXPECT_EQ(glyph(8, 15), (CellGlyph{'K', 1}));
  EXPECT_EQ(glyph(8, 16), (CellGlyph{'X', 15}));
  expect_cursor(9, 1);
}

// A number prints with a blank or a minus sign before it and a blank after it. The smallest value
// is included because its magnitude does not fit the signed type, so plain negation would
// overflow.
TEST_F(Printing, NumberFormat) {
  struct Case {
    std::int64_t value;
    const char* text;
  };
  const Case cases[] = {
      {0, " 0 "},
      {512, " 512 "},
      {-7, "-7 "},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808 "},
  };
  for (const Case& c : cases) {
    console.clear_screen();
    console.move_cursor(5, 1);
    console.print_text("[");
    console.print_number(c.value);
    // The bracket makes the trailing blank visible, since row() drops blanks at the end.
    console.print_text("]");
    EXPECT_EQ(row(5), std::string("[") + c.text + "]");
  }
}

TEST_F(Printing, NumberIsOneItemForTheFitRule) {
  console.move_cursor(5, 78);
  console.print_number(512);  // " 512 " needs five columns, three are left
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), " 512");
  expect_cursor(6, 6);
}

// Eleven blanks from column 40 put the number's own leading blank at 51, so '5' stands at 52 and
// the trailing blank at 55. That blank is what separates the number from "bytes" at 56.
TEST_F(Printing, FreeMemoryLineOfTheInfoScreen) {
  console.set_colour(4);
  console.move_cursor(15, 40);
  console.print_text(std::string(11, ' '));
  console.print_number(512);
  console.print_line("bytes");
  EXPECT_EQ(row(15), std::string(39 + 11, ' ') + " 512 bytes");
  EXPECT_EQ(glyph(15, 52), (CellGlyph{'5', 4}));
  EXPECT_EQ(glyph(15, 56), (CellGlyph{'b', 4}));
}

}  // namespace
}  // namespace lexideck::console
