// The random generator behind the animation lines and the rows its draws put the lines on, by
// every vector path (those the processor lacks fall back to the next narrower).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "console/line_rows.hpp"
#include "console/random.hpp"

namespace lexideck::console {
namespace {

constexpr VectorPath kPaths[] = {VectorPath::portable, VectorPath::avx2, VectorPath::avx512};

TEST(RandomGenerator, GivesTheSequenceOfMt19937_64InSingleDrawsAndRuns) {
  // Runs of every length around the state's size, so runs start and end on each side of a
  // renewal, between single draws; by each vector path this processor has.
  const std::vector<std::size_t> runs{0, 1, 2, 3, 7, 155, 156, 311, 312, 313, 624, 1000, 1, 4096};
  for (const VectorPath path : kPaths) {
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4529678},
                                     ~std::uint64_t{0}}) {
      SCOPED_TRACE(testing::Message() << "path " << int(path) << ", seed " << seed);
      std::mt19937_64 reference(seed);
      RandomGenerator generator(seed);
      for (const std::size_t run : runs) {
        SCOPED_TRACE(run);
        ASSERT_EQ(generator(), reference());
        std::vector<std::uint64_t> values(run);
        generator.draw(values, path);
        for (const std::uint64_t value : values) ASSERT_EQ(value, reference());
      }
      generator.seed(seed + 1);
      reference.seed(seed + 1);
      ASSERT_EQ(generator(), reference()) << "seeding again starts afresh";
    }
  }
}

// The smallest draw whose line lies on `row` or further down (the rows grow with the draw).
std::uint64_t first_draw_below(int row) {
  std::uint64_t low = 0;
  std::uint64_t high = ~std::uint64_t{0};
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (line_row(middle) >= row) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

TEST(LineRows, AreTheRowsOfTheDoublesAlsoAtEveryHalf) {
  // Around each half between two rows, where whole numbers and doubles could part: draws just
  // either side of where the row changes, and at the distances where the low bits stop
  // counting, each alone and all in one run; and ordinary draws in a run of their own.
  std::vector<std::uint64_t> draws{0, 1, ~std::uint64_t{0}, std::uint64_t{1} << 63};
  for (int row = kLineTopRow + 1; row <= kLineBottomRow; ++row) {
    const std::uint64_t edge = first_draw_below(row);
    ASSERT_EQ(line_row(edge), row);
    ASSERT_EQ(line_row(edge - 1), row - 1);
    for (const std::uint64_t distance :
         {std::uint64_t{1}, std::uint64_t{1} << 11, std::uint64_t{1} << 21, std::uint64_t{1} << 31,
          std::uint64_t{1} << 32, std::uint64_t{151} << 32, std::uint64_t{152} << 32,
          std::uint64_t{1} << 40}) {
      draws.push_back(edge - distance);
      draws.push_back(edge + distance - 1);
    }
  }
  std::mt19937_64 random(7);
  for (int i = 0; i < 10000; ++i) draws.push_back(random());

  for (const VectorPath path : kPaths) {
    SCOPED_TRACE(testing::Message() << "path " << int(path));
    std::vector<std::uint16_t> rows(draws.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
      line_rows(std::span(draws).subspan(i, 1), std::span(rows).subspan(i, 1), path);
      ASSERT_EQ(rows[i], line_row(draws[i])) << "draw " << draws[i];
    }
    for (const std::size_t run : {draws.size(), std::size_t{10000}}) {
      std::vector<std::uint16_t> together(run);
      const auto taken = std::span(draws).last(run);
      line_rows(taken, together, path);
      for (std::size_t i = 0; i < run; ++i) ASSERT_EQ(together[i], line_row(taken[i]));
    }
  }
  for (const std::uint64_t draw : draws) {
    ASSERT_GE(line_row(draw), kLineTopRow);
    ASSERT_LE(line_row(draw), kLineBottomRow);
  }
}

}  // namespace
}  // namespace lexideck::console
