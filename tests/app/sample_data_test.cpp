// The program on the sample data it ships with: the configuration names dictionaries that open,
// and the help file fills both pages with lines that fit the screen.
#include "charset/cp437.hpp"
#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

class SampleData : public ProgramTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // Skips when there is no sample data instead of failing. The tests then run inside the source
  // tree's own sample directory, so they must not write files there.
  void SetUp() override {
    const auto sample = std::filesystem::path(LEXIDECK_SOURCE_DIR) / "data" / "sample";
    if (!std::filesystem::exists(sample / "ldeck.dat")) GTEST_SKIP() << "no sample data";
    std::filesystem::current_path(sample);
  }
};

using SampleHelp = SampleData;

TEST_P(SampleHelp, PageShowsElevenLinesThatFitTheScreen) {
  const KeyScript to_page = std::string(GetParam()) == "1" ? keys({"3"}) : keys({"3", kRight});
  EXPECT_EQ(run(to_page), std::nullopt);
  // After a failure the screen would no longer be in graphics mode, and the row comparisons below
  // would only hide the cause.
  ASSERT_EQ(console.mode(), console::Mode::graphics) << "the help file did not read";
  for (int r = 6; r <= 16; ++r) {
    // Help lines are kept as CP437 bytes, one for each cell, so the width is checked on the bytes,
    // while the text is converted to UTF-8 to compare with row().
    std::string line = charset::cp437_to_utf8(state.help_lines[r]);
    EXPECT_LT(state.help_lines[r].size(), 80u) << "row " << r;
    line.erase(line.find_last_not_of(' ') + 1);
    EXPECT_EQ(row(r), line) << "row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, SampleHelp, ::testing::Values("1", "2"));

using SampleLookup = SampleData;

TEST_P(SampleLookup, EmptyWordFindsTheFirstEntry) {
  // Enter comes straight after the menu key, so the word is empty and row 8 begins directly with "
  // means : ".
  EXPECT_EQ(run(keys({GetParam(), kEnter, "y"})), std::nullopt);
  ASSERT_EQ(console.mode(), console::Mode::graphics) << "the dictionary did not open";
  EXPECT_EQ(row(8).rfind(" means : ", 0), 0u) << row(8);
  // The trailing blank is part of the program's text; without it this check could never fail.
  EXPECT_NE(state.meaning, "Word not found ");
}

INSTANTIATE_TEST_SUITE_P(Directions, SampleLookup, ::testing::Values("1", "2"));

}  // namespace
}  // namespace lexideck::app::testing
