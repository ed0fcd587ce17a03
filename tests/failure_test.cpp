// The failure table: every number has its exact message; locations are fixed per raising step.
#include "failure.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

namespace lexideck {
namespace {

// Two tests hold failures to fixed results: the first compares the table's numbers and messages,
// in order, with a literal list, and the second builds failures at two places in the code and
// compares their location texts.
TEST(FailureTable, EveryNumberHasItsMessage) {
  const std::vector<std::pair<int, std::string_view>> expected{
      {5, "Illegal function call"},  {7, "Out of memory"},
      {14, "Out of string space"},   {16, "String formula too complex"},
      {52, "Bad file name or number"}, {53, "File not found"},
      {55, "File already open"},     {57, "Device I/O error"},
      {62, "Input past end of file"}, {64, "Bad file name"},
      {68, "Device unavailable"},    {70, "Permission denied"},
      {71, "Disk not ready"},        {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"},
  };
  std::vector<int> numbers(failure_numbers_begin(), failure_numbers_end());
  // The loop indexes the table by the expected list's positions, so a shorter table must stop the
  // test here.
  ASSERT_EQ(numbers.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(numbers[i], expected[i].first);
    EXPECT_EQ(failure_message(expected[i].first), expected[i].second);
  }
  EXPECT_FALSE(is_known_failure(6));
  EXPECT_TRUE(failure_message(0).empty());
}

// Both calls reach this one construction, so a and b share a location, while c is constructed
// elsewhere and must differ.
Failure raise_here() { return Failure(FailureNumber::kFileNotFound); }

TEST(FailureLocation, IsFixedPerStepAndDiffersBetweenSteps) {
  const Failure a = raise_here();
  const Failure b = raise_here();
  const Failure c(FailureNumber::kFileNotFound);
  EXPECT_EQ(a.location(), b.location());
  EXPECT_NE(a.location(), c.location());
  // The whole text has to match, so lowercase digits or extra characters fail.
  EXPECT_TRUE(std::regex_match(a.location(), std::regex("[0-9A-F]{4}:[0-9A-F]{4}")));
  EXPECT_EQ(a.number(), 53);
  EXPECT_STREQ(a.what(), "File not found");
}

}  // namespace
}  // namespace lexideck
