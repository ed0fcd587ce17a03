// The hidden-entry finder: which entries a lookup can never reach, and what it finds instead,
// with all keys held at once and with a budget so small that the entries are read again.
#include "tools/check/hidden.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/data_files.hpp"

namespace lexideck::tools {
namespace {

using Pairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

Pairs hidden_in(const std::vector<std::string>& words, std::size_t budget,
                int* passes = nullptr) {
  HiddenEntryFinder finder(budget);
  for (std::size_t i = 0; i < words.size(); ++i) finder.add(words[i], i);
  Pairs pairs;
  finder.find(
      [&](const HiddenEntryFinder::Add& add) {
        for (std::size_t i = 0; i < words.size(); ++i) add(words[i], i);
      },
      [&](const HiddenEntryFinder::Hidden& h) { pairs.emplace_back(h.entry, h.found_as); });
  std::sort(pairs.begin(), pairs.end());
  if (passes) *passes = finder.passes();
  return pairs;
}

// The rule read plainly: an entry is hidden when an earlier word begins with what of its own
// word can be typed, and a lookup of that finds the earliest such word.
Pairs hidden_by_rule(const std::vector<std::string>& words) {
  Pairs pairs;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view key = typable_key(words[i]);
    for (std::size_t j = 0; j < i; ++j) {
      if (datafiles::entry_matches(words[j], key)) {
        pairs.emplace_back(i, j);
        break;
      }
    }
  }
  return pairs;
}

constexpr std::size_t kAllAtOnce = HiddenEntryFinder::kDefaultBudget;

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
      {{"abcdefghij", "abcdefghi", "abcdefgh", "abcdefg"}, {{1, 0}, {2, 0}, {3, 0}}},
      {{"abcdefgh", "abcdefghij"}, {}},              // keys either side of eight bytes
      {{"ab\x1b" "cd", "abc"}, {}},                  // "ab" can be typed, and finds it first
      {{"abc", "ab\x1b" "cd"}, {{1, 0}}},            // Esc ends the word: "ab" finds "abc"
      {{"abc", "ab\rcd"}, {{1, 0}}},                 // and so does Enter
      {{"cat", "\x1b" "dog"}, {{1, 0}}},             // nothing typed finds the first entry
      {{"\x1b" "dog", "cat"}, {}},
      {{"a\x1b", "a"}, {{1, 0}}},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const auto& w : c.words) name += w + " ";
    EXPECT_EQ(hidden_in(c.words, kAllAtOnce), c.hidden) << name;
    EXPECT_EQ(hidden_by_rule(c.words), c.hidden) << name;
  }
}

TEST(HiddenEntryFinderTest, TypableKeyStopsAt29CharactersEscAndEnter) {
  EXPECT_EQ(typable_key(std::string(40, 'z')), std::string(29, 'z'));
  EXPECT_EQ(typable_key("short"), "short");
  EXPECT_EQ(typable_key("ab\x1b" "cd"), "ab");
  EXPECT_EQ(typable_key("ab\rcd\x1b"), "ab");
  EXPECT_EQ(typable_key(std::string(29, 'z') + "\x1b"), std::string(29, 'z'));
}

// Random words over a few letters, Esc and Enter, with lengths around 8 and 29 where the keys'
// storage changes: every budget, from all at once to a few records per pass, gives the rule's
// answer.
TEST(HiddenEntryFinderTest, AgreesWithTheRuleAtEveryBudget) {
  std::mt19937 random(1729);
  const std::string letters = std::string("abcab") + '\x1b' + '\r' + "\xe9";
  std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
  std::uniform_int_distribution<int> length(1, 34);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> words(400);
    for (auto& word : words) {
      // Many words share long beginnings, so keys of more than eight bytes meet in the sort.
      word = round % 2 == 0 ? "abcabcab" : "";
      for (int n = length(random); n > 0; --n) word += letters[letter(random)];
      if (round % 3 == 0) word.resize(std::min<std::size_t>(word.size(), 2));
    }
    const Pairs expected = hidden_by_rule(words);
    for (const std::size_t budget : {kAllAtOnce, std::size_t{4096}, std::size_t{600},
                                     std::size_t{64}}) {
      int passes = 0;
      EXPECT_EQ(hidden_in(words, budget, &passes), expected)
          << "round " << round << ", budget " << budget;
      if (budget == kAllAtOnce) {
        EXPECT_EQ(passes, 1);
      } else if (budget == 64) {
        EXPECT_GT(passes, 1);
      }
    }
  }
}

// The shapes that share their first characters: every word beginning "w0", words with twenty
// characters in common, one word over and over. However the words lie, the keys held at once
// stay within the budget, and the answer is the rule's.
TEST(HiddenEntryFinderTest, WordsWithLongBeginningsInCommonStayWithinTheBudget) {
  std::mt19937 random(26);
  std::uniform_int_distribution<int> number(0, 3999);
  const std::string long_start = "twenty characters in";
  struct Shape {
    std::string name;
    std::vector<std::string> words;
  };
  std::vector<Shape> shapes(5);
  shapes[0].name = "w0 and digits";
  shapes[1].name = "twenty characters in common";
  shapes[2].name = "one word";
  shapes[3].name = "one word, then others";
  shapes[4].name = "w0 among words of every beginning";  // small buckets either side of a big one
  for (int i = 0; i < 3000; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "w0%04d", number(random));
    shapes[0].words.push_back(digits);
    shapes[1].words.push_back(long_start + std::to_string(number(random)));
    shapes[2].words.push_back("cat");
    shapes[3].words.push_back(i < 2000 ? "cat" : "ca" + std::to_string(number(random)));
    shapes[4].words.push_back(i % 3 == 0 ? std::string(digits)
                                         : std::string(1, static_cast<char>('a' + number(random) % 26)) +
                                               static_cast<char>('a' + number(random) % 26) +
                                               std::to_string(number(random) % 7));
  }
  for (const Shape& shape : shapes) {
    const Pairs expected = hidden_by_rule(shape.words);
    for (const std::size_t budget : {std::size_t{8192}, std::size_t{1000}, std::size_t{90}}) {
      HiddenEntryFinder finder(budget);
      for (std::size_t i = 0; i < shape.words.size(); ++i) finder.add(shape.words[i], i);
      Pairs pairs;
      finder.find(
          [&](const HiddenEntryFinder::Add& add) {
            for (std::size_t i = 0; i < shape.words.size(); ++i) add(shape.words[i], i);
          },
          [&](const HiddenEntryFinder::Hidden& h) { pairs.emplace_back(h.entry, h.found_as); });
      std::sort(pairs.begin(), pairs.end());
      EXPECT_EQ(pairs, expected) << shape.name << ", budget " << budget;
      EXPECT_LE(finder.peak_bytes(), budget) << shape.name << ", budget " << budget;
      EXPECT_GT(finder.passes(), 1) << shape.name << ", budget " << budget;
    }
  }
}

TEST(HiddenEntryFinderTest, AFileThatChangesBetweenReadingsGivesNoFalseRecords) {
  // The second reading brings other words than the first counted: the finder must neither read
  // past what it counted nor make up entries for what is missing.
  std::vector<std::string> first, second;
  for (int i = 0; i < 200; ++i) first.push_back(std::string(1, 'a' + i % 26) + "bc"[i % 3]);
  second = first;
  second.resize(120);
  for (int i = 0; i < 100; ++i) second.push_back("ab");
  HiddenEntryFinder finder(256);
  for (std::size_t i = 0; i < first.size(); ++i) finder.add(first[i], i);
  std::size_t found = 0;
  finder.find(
      [&](const HiddenEntryFinder::Add& add) {
        for (std::size_t i = 0; i < second.size(); ++i) add(second[i], i);
      },
      [&](const HiddenEntryFinder::Hidden& h) {
        ++found;
        EXPECT_LT(h.found_as, h.entry);
        EXPECT_LT(h.entry, second.size());
      });
  EXPECT_GT(found, 0u);
}

}  // namespace
}  // namespace lexideck::tools
