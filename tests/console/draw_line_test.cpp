// draw_line: rounding halves to even, clipping to the screen, the program's horizontal lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "console_fixture.hpp"

namespace lexideck::console {
namespace {

// Starts each test in graphics mode with colour 5 and reads the result back from the pixels. As
// lit() leaves out colour 0, lines drawn in that colour have to be checked through pixel_row()
// instead.
class DrawLine : public ConsoleTest {
 protected:
  void SetUp() override {
    console.set_graphics_mode();
    console.set_colour(5);
  }

  // Every pixel that is not colour 0, as (x, y).
  std::set<std::pair<int, int>> lit() const {
    // The set is ordered by x and then y, so its first and last points are the left and right ends
    // of a horizontal line.
    std::set<std::pair<int, int>> points;
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (console.screen().pixel(x, y) != 0) points.insert({x, y});
      }
    }
    return points;
  }
};

TEST_F(DrawLine, CoordinatesRoundHalvesToEven) {
  struct Case {
    double y;
    int row;
  };
  // A half goes to the even neighbour: 300.5 to 300, but 301.5 to 302. The values just beside
  // 300.5 show that only exact halves are treated so. 479.5 becomes 480, one row below the screen,
  // and the row -1 stands for nothing drawn.
  const Case cases[] = {{300.5, 300}, {301.5, 302}, {300.49999, 300}, {300.50001, 301},
                        {-0.5, 0},    {0.5, 0},     {478.5, 478},     {479.5, -1}};
  for (const Case& c : cases) {
    console.clear_screen();
    console.draw_line(1, c.y, 640, c.y);
    const auto points = lit();
    if (c.row < 0) {
      EXPECT_TRUE(points.empty()) << c.y << " rounds to 480, below the screen";
    } else {
      ASSERT_FALSE(points.empty()) << c.y;
      // The leftmost and the rightmost pixel are both checked, so a line that slipped to another
      // row on its way would show.
      EXPECT_EQ(points.begin()->second, c.row) << c.y;
      EXPECT_EQ(points.rbegin()->second, c.row) << c.y;
    }
  }
}

TEST_F(DrawLine, EndpointsRoundHalvesToEvenToo) {
  console.draw_line(2.5, 10, 5.5, 10);  // x from 2 to 6
  const std::set<std::pair<int, int>> expected{{2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}};
  EXPECT_EQ(lit(), expected);
}

TEST_F(DrawLine, ProgramsHorizontalLineSetsPixels1To639) {
  // The columns run from 0 to 639, so the end at 640 is clipped and the start at 1 leaves column 0
  // dark: 639 pixels.
  console.draw_line(1, 300, 640, 300);
  const auto row = console.screen().pixel_row(300);
  EXPECT_EQ(row[0], 0);
  for (int x = 1; x < kScreenWidth; ++x) ASSERT_EQ(row[std::size_t(x)], 5) << x;
  EXPECT_EQ(lit().size(), 639u) << "no pixel off the row";
}

TEST_F(DrawLine, LineReplacesThePixelsUnderIt) {
  console.set_colour(2);
  console.draw_line(0, 100, 639, 100);
  console.set_colour(0);
  // Colour 0 is drawn like any other and clears the pixels from 10 to 19; the neighbours 9 and 20
  // keep colour 2.
  console.draw_line(10, 100, 19, 100);
  const auto row = console.screen().pixel_row(100);
  EXPECT_EQ(row[9], 2);
  for (int x = 10; x < 20; ++x) EXPECT_EQ(row[std::size_t(x)], 0) << x;
  EXPECT_EQ(row[20], 2);
}

// Counts the pixels left on the 640 by 480 screen. A full row gives 640 and a full column or main
// diagonal 480; the anti-diagonal meets the screen only at (0, 0).
TEST_F(DrawLine, ClipsToTheScreen) {
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    std::size_t pixels;
  };
  // The far ends test the arithmetic: 1e19 does not fit a signed 64-bit integer, and the distance
  // between the largest numbers of opposite sign overflows to infinity. The line crossing above
  // runs from y = -1e300 to -1e299, so it stays above row 0 throughout.
  const Case cases[] = {
      {"horizontal past both sides", -100, 240, 1000, 240, 640},
      {"vertical past both ends", 320, -50, 320, 900, 480},
      {"diagonal from off the top left", -10, -10, 700, 700, 480},
      {"far beyond the screen", -1e17, 17, 1e17, 17, 640},
      {"far beyond, diagonal", -1e17, -1e17, 1e17, 1e17, 480},
      {"beyond 1e18", -1e19, 7, 1e19, 7, 640},
      {"the largest numbers", -std::numeric_limits<double>::max(), 100,
       std::numeric_limits<double>::max(), 100, 640},
      {"vertical from the largest to the smallest", 5, 1e300, 5, -1e300, 480},
      {"anti-diagonal through the corner", -1e19, 1e19, 1e19, -1e19, 1},
      {"far beyond, wholly above", -1e19, -5, 1e19, -5, 0},
      {"far beyond, crossing above the screen", -1e300, -1e300, 1e300, -1e299, 0},
      {"wholly above", 0, -5, 639, -1, 0},
      {"wholly right", 640, 0, 900, 479, 0},
      {"just under the bottom", 0, 480, 639, 480, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console.clear_screen();
    console.draw_line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(lit().size(), c.pixels);
  }
}

TEST_F(DrawLine, DiagonalGoesThroughItsPoints) {
  for (const double far : {700.0, 1e19, 1e300}) {
    SCOPED_TRACE(far);
    console.clear_screen();
    console.draw_line(-far, -far, far, far);
    // A line of slope 1 through the origin must set exactly the pixels (k, k), for k from 0 to
    // 479, however far away its ends are.
    for (int k = 0; k < kScreenHeight; ++k) ASSERT_EQ(console.screen().pixel(k, k), 5) << k;
    EXPECT_EQ(lit().size(), std::size_t(kScreenHeight));
  }
}

// Short lines are walked in integers, lines with far ends in floating point from where they
// enter the screen; both give the pixels of the same line.
TEST_F(DrawLine, ALineDrawsTheSamePixelsHoweverFarItsEndsLie) {
  struct Case {
    double x, y;  // the line runs from (-x, -y) to (x, y)
  };
  for (const double slope : {0.125, -0.375, 3.0}) {
    SCOPED_TRACE(slope);
    std::set<std::pair<int, int>> reference;
    for (const double far : {3072.0, 0x1p30, 8e18, 1e300}) {
      SCOPED_TRACE(far);
      console.clear_screen();
      // The longer axis always reaches as far as `far`. Slope 0.125 with 3072 ends at (3072, 384),
      // slope 3 at (1024, 3072).
      const Case end = std::fabs(slope) <= 1 ? Case{far, far * slope} : Case{far / slope, far};
      console.draw_line(-end.x, -end.y, end.x, end.y);
      // The nearest ends give the reference for each slope. It must not be empty, or the
      // comparison would prove nothing.
      if (reference.empty()) {
        reference = lit();
        ASSERT_FALSE(reference.empty());
      } else {
        EXPECT_EQ(lit(), reference);
      }
    }
  }
}

TEST_F(DrawLine, SteepAndShallowLinesAreUnbroken) {
  struct Case {
    int x1, y1, x2, y2;
  };
  for (const Case c : {Case{0, 0, 3, 10}, Case{10, 5, 2, 400}, Case{600, 20, 5, 30},
                       Case{0, 479, 639, 0}}) {
    console.clear_screen();
    console.draw_line(c.x1, c.y1, c.x2, c.y2);
    const auto points = lit();
    // The line from (0, 0) to (3, 10) is steep: it takes 10 steps in y and must set 11 pixels.
    const bool steep = std::abs(c.y2 - c.y1) > std::abs(c.x2 - c.x1);
    // One pixel for each step along the longer axis, the ends included.
    const int steps = steep ? std::abs(c.y2 - c.y1) : std::abs(c.x2 - c.x1);
    EXPECT_EQ(points.size(), std::size_t(steps + 1));
    EXPECT_TRUE(points.count({c.x1, c.y1})) << "start";
    EXPECT_TRUE(points.count({c.x2, c.y2})) << "end";
    std::set<int> along;
    // Collects the position of each pixel along the longer axis. If there are as many positions as
    // pixels, no step has two, and with steps + 1 pixels none is missing between the ends.
    for (const auto& [x, y] : points) along.insert(steep ? y : x);
    EXPECT_EQ(along.size(), points.size()) << "one pixel per step";
  }
}

// Where the line passes midway between two pixels, the choice must not depend on which end the
// drawing starts from.
TEST_F(DrawLine, BothDirectionsGiveTheSamePixels) {
  for (const auto& [a, b] : std::vector<std::pair<std::pair<int, int>, std::pair<int, int>>>{
           {{3, 7}, {200, 90}}, {{5, 5}, {6, 300}}, {{639, 0}, {0, 13}}}) {
    console.clear_screen();
    console.draw_line(a.first, a.second, b.first, b.second);
    const auto forward = lit();
    console.clear_screen();
    console.draw_line(b.first, b.second, a.first, a.second);
    EXPECT_EQ(lit(), forward);
  }
}

TEST_F(DrawLine, SinglePoint) {
  // A line without length still sets one pixel, with both coordinates rounded: 7.4 to 7 and 9.6 to
  // 10.
  console.draw_line(7.4, 9.6, 7.4, 9.6);
  EXPECT_EQ(lit(), (std::set<std::pair<int, int>>{{7, 10}}));
}

TEST_F(DrawLine, OnlyInGraphicsMode) {
  // The fixture's console is already in graphics mode, so a second one on its own display is
  // needed to try the start mode and then the text mode.
  headless::HeadlessDisplay other;
  Console fresh(other, other.clock());
  EXPECT_TRUE(illegal_function_call([&] { fresh.draw_line(1, 300, 640, 300); })) << "start mode";
  fresh.set_text_mode();
  EXPECT_TRUE(illegal_function_call([&] { fresh.draw_line(1, 300, 640, 300); })) << "text mode";
  // The animation's line is draw_line too.
  int colour_counter = 0;
  double line_y = 0;
  EXPECT_TRUE(illegal_function_call([&] { fresh.animation_step(colour_counter, line_y); }));
}

TEST_F(DrawLine, CoordinatesThatAreNotNumbersAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity is refused, unlike the huge finite coordinates that are clipped. The bad value is
  // tried as the first and as the last argument.
  for (const double bad : {nan, inf, -inf}) {
    EXPECT_TRUE(illegal_function_call([&] { console.draw_line(bad, 10, 20, 10); }));
    EXPECT_TRUE(illegal_function_call([&] { console.draw_line(1, 10, 20, bad); }));
  }
  // The refusal has to come before any drawing, so not a single pixel may be set.
  EXPECT_TRUE(lit().empty());
}

}  // namespace
}  // namespace lexideck::console
