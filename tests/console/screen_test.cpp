// The screen model: the cell replacement rule, recovering a cell's text from its pixels, the
// change stamps displays redraw by, rendering text mode to pixels, and the lines kept aside
// until the screen is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/font.hpp"
#include "console/render.hpp"
#include "console_fixture.hpp"

namespace lexideck::console {
namespace {

class GraphicsScreen : public ConsoleTest {
 protected:
  void SetUp() override { console.set_graphics_mode(); }
};

TEST_F(GraphicsScreen, PrintingReplacesTheWholeCell) {
  console.set_colour(2);
  console.move_cursor(19, 1);
  console.print_text(std::string(3, char(219)));  // full blocks
  console.set_colour(4);
  console.draw_line(0, 300, 639, 300);  // crosses row 19 (pixel rows 288 to 303)
  console.move_cursor(19, 2);
  console.print_text("A");

  const auto bitmap = glyph_bitmap('A');
  for (int dy = 0; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const bool ink = bitmap[std::size_t(dy)] & (0x80u >> dx);
      ASSERT_EQ(console.screen().pixel(8 + dx, 288 + dy), ink ? 4 : 0) << dx << "," << dy;
    }
  }
  EXPECT_EQ(glyph(19, 2), (CellGlyph{'A', 4}));
  EXPECT_EQ(console.screen().pixel(7, 300), 4) << "the line outside the cell stays";
  EXPECT_EQ(console.screen().pixel(16, 300), 4);
}

TEST_F(GraphicsScreen, EveryCodeIsRecoveredWithItsColour) {
  for (int code = 0; code < 256; ++code) {
    if (code == '\r' || code == '\n') continue;  // the teletype's only control codes
    const int colour = 1 + code % 15;
    const int r = 1 + code / 80;
    const int c = 1 + code % 80;
    console.set_colour(colour);
    console.move_cursor(r, c);
    console.write_teletype(std::string(1, char(code)));
    const auto found = glyph(r, c);
    ASSERT_TRUE(found.has_value()) << code;
    if (code == 0 || code == 32 || code == 255) {
      EXPECT_EQ(*found, (CellGlyph{32, 0})) << code << " shows the blank glyph";
    } else {
      EXPECT_EQ(*found, (CellGlyph{std::uint8_t(code), std::uint8_t(colour)})) << code;
    }
  }
}

TEST_F(GraphicsScreen, CellsThatAreNotOneGlyph) {
  console.move_cursor(19, 1);
  console.print_text("AB");
  console.set_colour(3);
  console.draw_line(0, 290, 639, 290);  // an animation line through row 19
  EXPECT_FALSE(glyph(19, 1).has_value()) << "glyph and line in two colours";
  console.set_colour(15);
  console.move_cursor(19, 2);
  console.print_text("B");
  console.draw_line(8, 300, 15, 300);  // a line in the glyph's own colour
  EXPECT_FALSE(glyph(19, 2).has_value()) << "one colour, but no glyph's bitmap";
  EXPECT_FALSE(glyph(19, 3).has_value()) << "a bare line is no glyph";
  EXPECT_EQ(glyph(20, 1), (CellGlyph{32, 0})) << "an untouched cell is a blank";
  EXPECT_FALSE(glyph(0, 1).has_value());
  EXPECT_FALSE(glyph(31, 1).has_value());
  EXPECT_FALSE(glyph(1, 81).has_value());
}

TEST_F(GraphicsScreen, TextRowsMarkCellsThatAreNotOneGlyph) {
  console.move_cursor(19, 1);
  console.print_text("ab");
  console.set_colour(3);
  console.draw_line(8, 290, 8, 290);  // one pixel in the second cell
  std::string expected("a");
  expected += headless::kNotAGlyph;
  EXPECT_EQ(headless::text_row(console, 19).substr(0, expected.size()), expected);
}

TEST_F(GraphicsScreen, ChangesStampOnlyWhatTheyTouch) {
  const Screen& screen = console.screen();
  const auto before = screen.generation();
  console.move_cursor(5, 1);
  console.print_text("x");
  EXPECT_GT(screen.graphics_row_generation(5), before);
  EXPECT_LE(screen.graphics_row_generation(4), before);
  EXPECT_LE(screen.graphics_row_generation(6), before);
  EXPECT_EQ(screen.graphics_row_generation(5), screen.generation());

  const auto after_print = screen.generation();
  console.draw_line(1, 300, 640, 300);
  EXPECT_GT(screen.pixel_row_generation(300), after_print);
  EXPECT_LE(screen.pixel_row_generation(299), after_print);
  EXPECT_LE(screen.pixel_row_generation(301), after_print);
  EXPECT_GT(console.row_generation(19), after_print) << "pixel row 300 lies in text row 19";

  const auto after_line = screen.generation();
  console.move_cursor(29, 1);
  console.print_line("");
  for (int r = 1; r <= 29; ++r) EXPECT_GT(screen.graphics_row_generation(r), after_line) << r;
  EXPECT_LE(screen.graphics_row_generation(30), after_line) << "the last row does not scroll";

  const auto after_scroll = screen.generation();
  console.move_cursor(7, 7);
  console.print_text("\x1c\x1d");  // cursor moves change nothing on screen
  EXPECT_EQ(screen.generation(), after_scroll);
}

TEST_F(GraphicsScreen, TextModeChangesStampTextRows) {
  console.set_text_mode();
  const auto before = console.screen().generation();
  console.move_cursor(12, 1);
  console.print_text("x");
  EXPECT_GT(console.row_generation(12), before);
  EXPECT_LE(console.row_generation(11), before);
}

TEST_F(GraphicsScreen, RenderGraphicsIsTheSurface) {
  console.set_colour(9);
  console.draw_line(0, 5, 639, 5);
  const Raster raster = render_colours(console);
  EXPECT_EQ(raster.width, 640);
  EXPECT_EQ(raster.height, 480);
  EXPECT_EQ(raster.colours[5 * 640 + 100], 9);
  EXPECT_EQ(raster.colours[6 * 640 + 100], 0);
}

TEST_F(GraphicsScreen, RenderTextModeDrawsForegroundOnBackground) {
  console.set_text_mode();
  console.set_colour(30, 4);  // blinking yellow on red shows as yellow on red
  console.move_cursor(2, 3);
  console.print_text("A");
  const Raster raster = render_colours(console);
  EXPECT_EQ(raster.width, 640);
  EXPECT_EQ(raster.height, 400);
  const auto bitmap = glyph_bitmap('A');
  for (int dy = 0; dy < kCellHeight; ++dy) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const bool ink = bitmap[std::size_t(dy)] & (0x80u >> dx);
      ASSERT_EQ(raster.colours[std::size_t(16 + dy) * 640 + std::size_t(16 + dx)], ink ? 14 : 4);
    }
  }
  EXPECT_EQ(raster.colours[0], 0) << "untouched cells are black";
}

// Two consoles get the same random sequence of lines, texts and clearings. The plain one has its
// pixels read after every operation, so nothing stays kept aside there: it is plain drawing,
// and draws the lines of a scan one at a time. The other is read only now and then, as a
// display would, through each kind of reader, and draws a scan's lines as a run; every read,
// the final screen and its change stamps must agree with the plain one.
TEST(DeferredLines, ReadersSeeWhatPlainDrawingGives) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto uniform = [&](int low, int high) {
      return std::uniform_int_distribution<int>(low, high)(random);
    };
    headless::HeadlessDisplay plain_display;
    headless::HeadlessDisplay kept_display;
    Console plain(plain_display, plain_display.clock());
    Console kept(kept_display, kept_display.clock());
    Console* both[] = {&plain, &kept};
    for (Console* console : both) {
      console->set_graphics_mode();
      console->seed_random(seed);
    }
    int colour_counter[2] = {0, 0};
    double line_y[2] = {0, 0};

    for (int step = 0; step < 3000; ++step) {
      const int what = uniform(0, 99);
      const int colour = uniform(0, 15);
      const int y = uniform(0, 99) < 80 ? uniform(296, 455) : uniform(0, 479);
      const int x1 = uniform(-5, 645);
      const int x2 = uniform(-5, 645);
      const int y2 = uniform(0, 479);
      const int row = uniform(1, 30);
      const int column = uniform(1, 80);
      const std::string text(std::size_t(uniform(1, 90)), char(uniform(33, 255)));
      // From a few lines to runs longer than the longest between two looks at the clock.
      const auto lines = std::uint64_t(uniform(0, 99) < 50 ? uniform(0, 40) : uniform(0, 2500));
      for (int i = 0; i < 2; ++i) {
        Console& console = *both[i];
        console.set_colour(colour);
        if (what < 38) {
          console.animation_step(colour_counter[i], line_y[i]);  // the program's own line
          if (colour_counter[i] == 15) colour_counter[i] = 0;
        } else if (what < 45) {
          // The lines of the entries a scan passes over: a run at once, or one at a time.
          if (i == 1) {
            console.animation_steps(lines, colour_counter[i], line_y[i]);
          } else {
            for (std::uint64_t n = 0; n < lines; ++n) {
              console.animation_step(colour_counter[i], line_y[i]);
              if (colour_counter[i] == 15) colour_counter[i] = 0;
              (void)console.screen().pixels();
            }
          }
        } else if (what < 60) {
          console.draw_line(x1, y, x2, y);                // part of a row
        } else if (what < 65) {
          console.draw_line(x1, y, x2, y2);  // pixel by pixel
        } else if (what < 80) {
          console.move_cursor(row, column);
          console.print_text(text);  // glyphs over lines; at the bottom the viewport scrolls
        } else if (what < 84) {
          console.move_cursor(30, 1);
          console.print_line(text);
        } else if (what < 87) {
          console.clear_work_area();
        } else if (what < 89) {
          console.print_text("\f");  // clears the viewport's pixel rows
        } else if (what < 90) {
          console.clear_screen();
        }
        if (i == 0) (void)console.screen().pixels();
      }
      if (what < 90) continue;
      ASSERT_EQ(kept.screen().generation(), plain.screen().generation());
      switch (what % 5) {
        case 0:
          ASSERT_EQ(kept.recover_cell(row, column), plain.recover_cell(row, column));
          break;
        case 1:
          ASSERT_EQ(kept.screen().pixel(x1 & 511, y), plain.screen().pixel(x1 & 511, y));
          break;
        case 2: {
          const auto a = kept.screen().pixel_row(y);
          const auto b = plain.screen().pixel_row(y);
          ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "pixel row " << y;
          break;
        }
        case 3:
          ASSERT_EQ(headless::text_rows(kept), headless::text_rows(plain));
          break;
        default:
          ASSERT_EQ(render_colours(kept).colours, render_colours(plain).colours);
          break;
      }
    }
    const auto a = kept.screen().pixels();
    const auto b = plain.screen().pixels();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    EXPECT_EQ(line_y[0], line_y[1]) << "every line takes its random draw";
    EXPECT_EQ(colour_counter[0], colour_counter[1]);
    EXPECT_EQ(kept.foreground(), plain.foreground());
    for (int y = 0; y < kScreenHeight; ++y) {
      ASSERT_EQ(kept.screen().pixel_row_generation(y), plain.screen().pixel_row_generation(y)) << y;
    }
    for (int row = 1; row <= kGraphicsRows; ++row) {
      ASSERT_EQ(kept.screen().graphics_row_generation(row), plain.screen().graphics_row_generation(row))
          << row;
    }
  }
}

#ifndef NDEBUG
// Debug builds (the sanitizer runs) stop a write off the store at the faulty call.
TEST(ScreenDeathTest, WritesOffTheStoreStopInDebugBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Screen screen;
  const TextCell cell{'x', 7, 0};
  EXPECT_DEATH(screen.put_cell(26, 1, cell), "");
  EXPECT_DEATH(screen.put_cell(30, 80, cell), "");
  EXPECT_DEATH(screen.put_cell(1, 81, cell), "");
  EXPECT_DEATH(screen.put_cell(0, 1, cell), "");
  EXPECT_DEATH(screen.fill_cells(20, 26, cell), "");
  EXPECT_DEATH(screen.draw_glyph(31, 1, 'x', 7), "");
  EXPECT_DEATH(screen.fill_span(480, 0, 639, 7), "");
  EXPECT_DEATH(screen.fill_span(0, 0, 640, 7), "");
  EXPECT_DEATH(screen.set_pixel(-1, 0, 7), "");
  screen.put_cell(25, 80, cell);
  EXPECT_EQ(screen.cell(25, 80), cell);
}
#endif

}  // namespace
}  // namespace lexideck::console
