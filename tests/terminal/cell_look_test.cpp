// Cells as the terminal shows them: recovered glyphs, and block elements where lines cross.
#include "console/terminal/cell_look.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "console/console.hpp"
#include "console/headless/headless_display.hpp"

namespace lexideck::console::terminal {
namespace {

using Cell = std::array<std::array<std::uint8_t, kCellWidth>, kCellHeight>;

// A cell of whole-row lines: rows[y] is the colour of pixel row y (0 black).
Cell lines(std::initializer_list<std::pair<int, std::uint8_t>> rows) {
  // Rows not named stay black because the cell starts zeroed. The index is not checked, so y must
  // be below kCellHeight; a row named twice keeps its last colour.
  Cell cell{};
  for (const auto& [y, colour] : rows) cell[std::size_t(y)].fill(colour);
  return cell;
}

// The rows lie one after another in memory, so the address of the first pixel and the cell's width
// are enough to reach every row.
CellLook look_of(const Cell& cell) { return approximate_pixels(cell[0].data(), kCellWidth); }

TEST(CellLook, ApproximationOfLineCells) {
  struct Case {
    const char* what;
    Cell cell;
    CellLook expected;
  };
  // Pixel rows 0 to 7 form the upper half and 8 to 15 the lower. A single line keeps a thin shape
  // chosen by its height; otherwise each half takes its most common colour that is not black. In
  // "most common colour wins", the upper half has colour 1 once and 2 twice, so 2 is the
  // foreground, and row 8 alone makes 3 the background. Equal colours in both halves become one
  // full block.
  const Case cases[] = {
      {"black", lines({}), {U' ', 0, 0}},
      {"one line at the top edge", lines({{2, 1}}), {U'\u2594', 1, 0}},
      {"one line in the middle", lines({{7, 4}}), {U'\u2500', 4, 0}},
      {"two adjacent rows are one line", lines({{10, 9}, {11, 9}}), {U'\u2500', 9, 0}},
      {"one line at the bottom edge", lines({{15, 14}}), {U'\u2581', 14, 0}},
      {"two lines apart fill their halves", lines({{1, 3}, {12, 5}}), {U'\u2580', 3, 5}},
      {"two lines of one colour apart", lines({{1, 3}, {12, 3}}), {U'\u2588', 3, 0}},
      {"lines in the top half only", lines({{1, 2}, {3, 2}, {6, 7}}), {U'\u2580', 2, 0}},
      {"lines in the bottom half only", lines({{9, 6}, {13, 6}}), {U'\u2584', 6, 0}},
      {"most common colour wins", lines({{0, 1}, {1, 2}, {2, 2}, {8, 3}}), {U'\u2580', 2, 3}},
      {"a tie goes to the upper line", lines({{4, 12}, {5, 10}, {9, 1}, {10, 2}}),
       {U'\u2580', 12, 1}},
      {"black rows never win", lines({{0, 5}, {9, 6}}), {U'\u2580', 5, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(look_of(c.cell), c.expected) << c.what;
}

// The optional third argument is the look now on show, and it only settles ties. Each half is
// judged on its own, so one may keep its colour while the other changes.
TEST(CellLook, TiedColoursKeepWhatTheCellShows) {
  // Two lines in each half, all four colours once: a tie in both halves.
  const Cell cell = lines({{1, 2}, {5, 3}, {9, 4}, {13, 5}});
  EXPECT_EQ(look_of(cell), (CellLook{U'\u2580', 2, 4}));
  EXPECT_EQ(approximate_pixels(cell[0].data(), kCellWidth, CellLook{U'\u2580', 3, 5}),
            (CellLook{U'\u2580', 3, 5}))
      << "the colours on show stay while they are among the most common";
  // The look on show has 3 above and 5 below, the same picture as an upper half block of 3 on 5.
  // The colours are therefore compared by the half they fill, not by foreground and background.
  EXPECT_EQ(approximate_pixels(cell[0].data(), kCellWidth, CellLook{U'\u2584', 5, 3}),
            (CellLook{U'\u2580', 3, 5}))
      << "a lower half block shows its foreground below";
  EXPECT_EQ(approximate_pixels(cell[0].data(), kCellWidth, CellLook{U'\u2580', 7, 7}),
            (CellLook{U'\u2580', 2, 4}))
      << "a colour no longer there does not stay";
  // The upper half now has colour 2 on two rows and 3 on one, so there is no tie for the shown 3
  // to win; 4 is the lower half's only colour and stays.
  const Cell majority = lines({{1, 2}, {2, 2}, {5, 3}, {9, 4}});
  EXPECT_EQ(approximate_pixels(majority[0].data(), kCellWidth, CellLook{U'\u2580', 3, 4}),
            (CellLook{U'\u2580', 2, 4}))
      << "a colour that is more common takes over";
}

TEST(CellLook, TheBandsFirstColumnLooksLikeTheRest) {
  // Lines start at x = 1, so the first cell of a band row lacks its left pixel.
  Cell first = lines({{3, 2}, {5, 2}, {12, 8}});
  // Blanking the column in every row leaves the lines one pixel short, and they must still count
  // as lines in the same places.
  for (auto& row : first) row[0] = 0;
  EXPECT_EQ(look_of(first), look_of(lines({{3, 2}, {5, 2}, {12, 8}})));
  Cell thin = lines({{8, 11}});
  thin[8][0] = 0;
  EXPECT_EQ(look_of(thin), (CellLook{U'\u2500', 11, 0}));
}

TEST(CellLook, GlyphCellsShowTheirCharacterThroughTheTable) {
  headless::HeadlessDisplay display;
  Console console(display, display.clock());
  console.set_graphics_mode();
  console.set_colour(13);
  console.print_text(std::string("A\x01\x1b\xB2", 4));
  console.set_colour(2);
  // Text rows count from 1 and are 16 pixels high, so row 9 covers y 128 to 143. This line at y
  // 133 is the cell's pixel row 5, which gives the middle line expected at column 40.
  console.draw_line(1, 8 * 16 + 5, 640, 8 * 16 + 5);  // through row 9
  EXPECT_EQ(graphics_cell_look(console.screen(), 1, 1), (CellLook{U'A', 13, 0}));
  EXPECT_EQ(graphics_cell_look(console.screen(), 1, 2), (CellLook{U'\u263A', 13, 0}));
  EXPECT_EQ(graphics_cell_look(console.screen(), 1, 3), (CellLook{U'\u2190', 13, 0}))
      << "Esc shows its arrow glyph";
  EXPECT_EQ(graphics_cell_look(console.screen(), 1, 4), (CellLook{U'\u2593', 13, 0}));
  EXPECT_EQ(graphics_cell_look(console.screen(), 1, 5), (CellLook{}));
  EXPECT_EQ(graphics_cell_look(console.screen(), 9, 40), (CellLook{U'\u2500', 2, 0}));

  // A glyph crossed by a line in another colour is no glyph any more.
  console.move_cursor(9, 1);
  console.set_colour(15);
  console.print_text("W");
  console.set_colour(4);
  // y 142 is pixel row 14 of the same cell, so the line crosses its lower half. The glyph's colour
  // still leads in both halves, and one colour in both gives the full block.
  console.draw_line(1, 8 * 16 + 14, 640, 8 * 16 + 14);
  const CellLook crossed = graphics_cell_look(console.screen(), 9, 1);
  EXPECT_EQ(crossed.character, U'\u2588') << "the glyph's strokes outnumber the line's pixels";
  EXPECT_EQ(crossed.foreground, 15);
}

TEST(CellLook, TextCellsKeepTheirColoursAndBlink) {
  EXPECT_EQ(text_cell_look(TextCell{0xDB, 4, 0}), (CellLook{U'\u2588', 4, 0, false}));
  // Adding 16 to a text colour means blinking: 30 splits into foreground 14 and the blink flag,
  // while the background 4 passes through unchanged.
  EXPECT_EQ(text_cell_look(TextCell{'L', 14 + 16, 4}), (CellLook{U'L', 14, 4, true}));
  EXPECT_EQ(text_cell_look(TextCell{0x07, 7, 1}), (CellLook{U'\u2022', 7, 1, false}));
}

}  // namespace
}  // namespace lexideck::console::terminal
