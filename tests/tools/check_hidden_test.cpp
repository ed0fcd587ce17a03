// The hidden-entry finder: which entries a lookup can never reach, and what it finds instead.
#include "tools/check/hidden.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lexideck::tools {
namespace {

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

Pairs hidden_in(const std::vector<std::string>& words) {
  HiddenEntryFinder finder;
  std::uint64_t line = 1;
  for (const auto& word : words) finder.add(word, {0, line++, 1});
  Pairs pairs;
  for (const auto& h : finder.find()) pairs.emplace_back(h.entry, h.found_as);
  return pairs;
}

TEST(HiddenEntryFinderTest, FindsTheEntryALookupReachesInstead) {
  const std::string a29(29, 'a');
  struct Case {
    std::vector<std::string> words;
    Pairs hidden;  // (entry, found as), in file order
  };
  const std::vector<Case> cases = {
      {{"cat", "house", "hour"}, {}},
      {{"hous", "house"}, {}},                       // the shorter first: both are found
      {{"house", "hous"}, {{1, 0}}},                 // "hous" finds "house"
      {{"cat", "cat", "cat"}, {{1, 0}, {2, 0}}},     // repeated words
      {{"abce", "abcd", "abc"}, {{2, 0}}},           // the earliest of all that begin with it
      {{"abcd", "x", "abce", "abc"}, {{3, 0}}},
      {{"ab", "abc", "a"}, {{2, 0}}},
      {{"b", "a", "ba"}, {}},
      {{"House", "house"}, {}},                      // case matters, as in the lookup
      {{a29 + "x", a29 + "y"}, {{1, 0}}},            // only 29 characters can be typed
      {{a29 + "x", a29}, {{1, 0}}},
      {{a29, a29 + "x"}, {{1, 0}}},
      {{"ab", "a", "abc", "b", "a"}, {{1, 0}, {4, 0}}},
      {{"x", "ab", "a", "abc", "b", "a"}, {{2, 1}, {5, 1}}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& w : c.words) name += w + " ";
    EXPECT_EQ(hidden_in(c.words), c.hidden) << name;
  }
}

TEST(HiddenEntryFinderTest, KeepsTheTypableBeginningAndThePlace) {
  HiddenEntryFinder finder;
  finder.add(std::string(40, 'z'), {0, 7, 3});
  finder.add("short", {0, 9, 1});
  EXPECT_EQ(finder.key(0), std::string(29, 'z'));
  EXPECT_TRUE(finder.cut(0));
  EXPECT_EQ(finder.key(1), "short");
  EXPECT_FALSE(finder.cut(1));
  EXPECT_EQ(finder.position(0).line, 7u);
  EXPECT_EQ(finder.position(0).column, 3u);
}

}  // namespace
}  // namespace lexideck::tools
