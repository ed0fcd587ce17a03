// The random generator behind the animation lines and the rows its draws put the lines on, by
// every vector path (those the processor lacks fall back to the next narrower).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "console/line_rows.hpp"
#include "console/random.hpp"

namespace lexideck::console {
namespace {

constexpr VectorPath kPaths[] = {VectorPath::portable, VectorPath::avx2, VectorPath::avx512};

TEST(RandomGenerator, GivesTheSequenceOfMt19937_64) {
  // Single draws across several renewals of the state, and seeding again.
  for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4529678},
                                   ~std::uint64_t{0}}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 reference(seed);
    RandomGenerator generator(seed);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(generator(), reference()) << "draw " << i;
    generator.seed(seed + 1);
    reference.seed(seed + 1);
    ASSERT_EQ(generator(), reference()) << "seeding again starts afresh";
  }
}

TEST(RandomGenerator, UntemperedRunsAreTheWordsBehindMt19937_64sDraws) {
  // Runs that start fresh after seeding, mid-state and at a state's end (the leads of single
  // draws), back to back or between single draws, so they fill the state's rest, whole states
  // (ending on a state's end too) and parts of the next. The words are written over a pattern,
  // so a word the run leaves unwritten shows.
  const std::vector<std::size_t> leads{0, 1, 155, 311, 312};
  const std::vector<std::size_t> runs{0, 1, 311, 312, 313, 624, 1000, 2, 312, 623, 625, 4096};
  for (const VectorPath path : kPaths) {
    for (const std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{4529678}, ~std::uint64_t{0}}) {
      for (const std::size_t lead : leads) {
        for (const bool single_between : {false, true}) {
          SCOPED_TRACE(testing::Message() << "path " << int(path) << ", seed " << seed
                                          << ", lead " << lead << ", single draws between "
                                          << single_between);
          std::mt19937_64 reference(seed);
          RandomGenerator generator(seed);
          for (std::size_t i = 0; i < lead; ++i) ASSERT_EQ(generator(), reference());
          for (const std::size_t run : runs) {
            SCOPED_TRACE(run);
            std::vector<std::uint64_t> words(run, 0x5A5A5A5A5A5A5A5Au);
            generator.draw_words(words, path);
            for (std::size_t i = 0; i < run; ++i) {
              ASSERT_EQ(RandomGenerator::temper(words[i]), reference()) << "word " << i;
            }
            if (single_between) {
              ASSERT_EQ(generator(), reference()) << "the single draw after";
            }
          }
          ASSERT_EQ(generator(), reference()) << "the single draw after the last run";
        }
      }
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

// The word behind a draw: RandomGenerator::temper undone, from its last step back.
std::uint64_t untemper(std::uint64_t y) {
  y ^= y >> 43;
  y ^= (y << 37) & 0xFFF7EEE000000000u;
  std::uint64_t x = y;
  for (int i = 0; i < 4; ++i) x = y ^ ((x << 17) & 0x71D67FFFEDA60000u);
  y = x;
  for (int i = 0; i < 3; ++i) x = y ^ ((x >> 29) & 0x5555555555555555u);
  return x;
}

constexpr std::uint32_t kNoLine = ~std::uint32_t{0};

// What a run's lines leave on each row, drawn one by one: the index of each row's last line.
std::array<std::uint32_t, kLineRowCount> last_lines_one_by_one(std::span<const std::uint64_t> words) {
  std::array<std::uint32_t, kLineRowCount> last;
  last.fill(kNoLine);
  for (std::size_t i = 0; i < words.size(); ++i) {
    last[std::size_t(line_row(RandomGenerator::temper(words[i])) - kLineTopRow)] =
        static_cast<std::uint32_t>(i);
  }
  return last;
}

// The same from the walk, whose list names each row once, the latest line first.
std::array<std::uint32_t, kLineRowCount> last_lines_walked(std::span<const std::uint64_t> words,
                                                           VectorPath path) {
  std::array<RowLine, kLineRowCount> found;
  const std::size_t count = last_line_of_each_row(words, found, path);
  std::array<std::uint32_t, kLineRowCount> last;
  last.fill(kNoLine);
  for (std::size_t k = 0; k < count; ++k) {
    EXPECT_GE(found[k].y, kLineTopRow);
    EXPECT_LE(found[k].y, kLineBottomRow);
    const std::size_t row = std::size_t(found[k].y - kLineTopRow);
    EXPECT_EQ(last[row], kNoLine) << "row " << found[k].y << " named twice";
    if (k > 0) {
      EXPECT_LT(found[k].line, found[k - 1].line) << "the latest line first";
    }
    last[row] = found[k].line;
  }
  return last;
}

TEST(LineRows, AreTheRowsOfTheDoublesAlsoAtEveryHalf) {
  // Around each half between two rows, where whole numbers and doubles could part: draws just
  // either side of where the row changes, and at the distances where the low bits stop
  // counting; and ordinary draws. Each alone is a run of one line, which lands on its row.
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
    for (const std::uint64_t draw : draws) {
      const int row = line_row(draw);
      ASSERT_GE(row, kLineTopRow);
      ASSERT_LE(row, kLineBottomRow);
      const std::uint64_t word = untemper(draw);
      ASSERT_EQ(RandomGenerator::temper(word), draw);
      std::array<RowLine, kLineRowCount> last;
      ASSERT_EQ(last_line_of_each_row(std::span(&word, 1), last, path), 1u) << "draw " << draw;
      ASSERT_EQ(last[0], (RowLine{std::uint16_t(row), 0})) << "draw " << draw;
    }
    // All in one run, the walk stopping once every row has its line: where whole numbers and
    // doubles could part within a run of the vector loops.
    std::vector<std::uint64_t> words;
    for (const std::uint64_t draw : draws) words.push_back(untemper(draw));
    EXPECT_EQ(last_lines_walked(words, path), last_lines_one_by_one(words));
  }
}

TEST(LastLineOfEachRow, IsWhatTheLinesOneByOneLeave) {
  // Runs of a few lines, and shorter and longer than it takes to reach every row (where the
  // walk from the end stops early); a long run on three rows only (never every row); and draws close to a half
  // between two rows, where whole numbers and doubles could part, at a run's end where they
  // decide, and spread through a run.
  std::mt19937_64 random(11);
  std::vector<std::vector<std::uint64_t>> runs;
  for (const std::size_t length : {0, 1, 2, 63, 64, 65, 130, 1400, 5000}) {
    std::vector<std::uint64_t>& run = runs.emplace_back();
    for (std::size_t i = 0; i < length; ++i) run.push_back(random());
  }
  std::vector<std::uint64_t>& few_rows = runs.emplace_back();
  const std::uint64_t below_third_row = first_draw_below(kLineTopRow + 3);
  for (int i = 0; i < 3000; ++i) few_rows.push_back(untemper(random() % below_third_row));
  std::vector<std::uint64_t> near_halves;
  for (int row = kLineTopRow + 1; row <= kLineBottomRow; ++row) {
    const std::uint64_t edge = first_draw_below(row);
    for (const std::uint64_t draw : {edge - 1, edge, edge + (std::uint64_t{1} << 21) - 1,
                                     edge - (std::uint64_t{1} << 21)}) {
      ASSERT_EQ(RandomGenerator::temper(untemper(draw)), draw);
      near_halves.push_back(untemper(draw));
    }
  }
  std::vector<std::uint64_t>& ending_near = runs.emplace_back(runs[7]);
  ending_near.insert(ending_near.end(), near_halves.begin(), near_halves.end());
  std::vector<std::uint64_t>& spread = runs.emplace_back(runs[8]);
  for (std::size_t i = 0; i < near_halves.size(); ++i) spread[i * 7 + 3] = near_halves[i];

  for (const VectorPath path : kPaths) {
    for (const std::vector<std::uint64_t>& run : runs) {
      SCOPED_TRACE(testing::Message() << "path " << int(path) << ", run of " << run.size());
      EXPECT_EQ(last_lines_walked(run, path), last_lines_one_by_one(run));
    }
  }
}

}  // namespace
}  // namespace lexideck::console
