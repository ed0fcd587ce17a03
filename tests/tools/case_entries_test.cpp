// Entries for the lower-case and plain-letter forms of words: which are added, where they go and
// what they hold, that typing a form finds its own entry and no entry hides another; and the
// same end to end through init and import.
#include "tools/import/case_entries.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/data_files.hpp"
#include "tool_test_support.hpp"
#include "tools/check/hidden.hpp"

namespace lexideck::tools {
namespace {

using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;

constexpr CaseOptions kLower{true, false};
constexpr CaseOptions kPlain{false, true};
constexpr CaseOptions kBoth{true, true};

// What is written, in order: each word and, for an added entry, the word of the entry it copies.
using Written = std::vector<std::pair<std::string, std::string>>;

// Runs with_case_entries and collects its callbacks in the order they come, which is the order of
// the finished file. The words must already be in byte order. The counts go back through the
// reference, so callers pass in a fresh object.
Written written_for(const std::vector<std::string>& sorted, const CaseOptions& options,
                    CaseCounts& counts) {
  Written written;
  with_case_entries(
      sorted.size(), [&](std::size_t i) { return std::string_view(sorted[i]); }, options, counts,
      [&](std::size_t entry, std::optional<std::string_view> added) {
        // The index names the real entry in both cases. When a form is given, that form is the
        // word written and the entry is the one it copies; otherwise the entry is written as
        // itself, marked by an empty second string.
        written.emplace_back(added ? std::string(*added) : sorted[entry],
                             added ? sorted[entry] : std::string());
      });
  return written;
}

// Checks typed_forms alone, with no other words around. The order of the forms counts as well:
// lower case first, then plain letters, then both together.
TEST(CaseEntriesTest, TheFormsAWordIsTypedIn) {
  struct Case {
    std::string word;  // CP437
    CaseOptions options;
    std::vector<std::string> forms;
  };
  // The literals are split after some escapes because a hex escape swallows every hex digit that
  // follows: in "\x84dchen" the d and c would become part of the number. "\x84rger" needs no
  // split, since r is no hex digit. A form equal to the word itself is left out, so "haus" gives
  // none.
  const std::vector<Case> cases = {
      {"Haus", kLower, {"haus"}},
      {"haus", kBoth, {}},
      {"M\x84" "dchen", kLower, {"m\x84" "dchen"}},
      {"M\x84" "dchen", kPlain, {"Madchen"}},
      {"M\x84" "dchen", kBoth, {"m\x84" "dchen", "Madchen", "madchen"}},
      {"\x8E" "RGER", kLower, {"\x84rger"}},         // ÄRGER: ärger
      {"Stra\xE1" "e", kBoth, {"stra\xE1" "e", "Strasse", "strasse"}},
      {"\x82t\x82", kBoth, {"ete"}},                 // été: only the accents go
      {"A\x1B" "B", kLower, {"a\x1B" "b"}},          // other bytes stay as they are
  };
  for (const Case& c : cases) {
    std::vector<std::string> forms;
    for (const TypedForm& form : typed_forms(c.word, c.options)) forms.push_back(form.word);
    EXPECT_EQ(forms, c.forms) << c.word;
  }
}

TEST(CaseEntriesTest, AddsTheFormsWithoutEntriesOfTheirOwnInSortedOrder) {
  // Two strings of exactly 29 letters, the alphabet plus three, alike except for case. Whatever is
  // appended to them lies beyond the letters that decide whether two words count as the same.
  const std::string a29 = "abcdefghijklmnopqrstuvwxyzabc";
  const std::string A29 = "ABCDEFGHIJKLMNOPQRSTUVWXYZABC";
  struct Case {
    std::string name;
    std::vector<std::string> sorted;  // CP437, in byte order
    CaseOptions options;
    Written written;
    CaseCounts counts;
  };
  // In the second case HAus and HaUs have two capitals each, so the first in byte order gives
  // "haus", while Wasser with one capital beats WASSER with six. In the fourth, "bar" could come
  // from Bar in lower case or from B\x84r in plain letters; it copies Bar and counts as lower
  // case. In the Esc case the first word has its Esc among the first 29 characters and gets no
  // form; the second has it at place 30 and gets one.
  const std::vector<Case> cases = {
      {"a real entry wins, and an added one comes before the longer words",
       {"Essen", "Haus", "essen", "hausbacken"},
       kLower,
       {{"Essen", ""}, {"Haus", ""}, {"essen", ""}, {"haus", "Haus"}, {"hausbacken", ""}},
       {1, 0}},
      {"the word with the fewest capitals, then the first in order",
       {"HAus", "HaUs", "WASSER", "Wasser"},
       kLower,
       {{"HAus", ""}, {"HaUs", ""}, {"WASSER", ""}, {"Wasser", ""}, {"haus", "HAus"},
        {"wasser", "Wasser"}},
       {2, 0}},
      {"lower-case accented letters sort before their capitals",
       {"Apfel", "\x8Erger", "\x8Ermel"},
       kLower,
       {{"Apfel", ""}, {"apfel", "Apfel"}, {"\x84rger", "\x8Erger"}, {"\x84rmel", "\x8Ermel"},
        {"\x8Erger", ""}, {"\x8Ermel", ""}},
       {3, 0}},
      {"a lower-case form beats a plain-letter one, and plain letters meet real words",
       {"Bar", "B\x84r"},
       kBoth,
       {{"Bar", ""}, {"B\x84r", ""}, {"bar", "Bar"}, {"b\x84r", "B\x84r"}},
       {2, 0}},
      {"plain letters alone", {"M\x84" "dchen"}, kPlain,
       {{"Madchen", "M\x84" "dchen"}, {"M\x84" "dchen", ""}}, {0, 1}},
      {"a form is taken by an entry with the same first 29 letters",
       {A29 + " one", a29 + " two"}, kLower, {{A29 + " one", ""}, {a29 + " two", ""}}, {0, 0}},
      {"words alike in their first 29 letters give one entry",
       {A29 + "X", A29 + "Y"}, kLower, {{A29 + "X", ""}, {A29 + "Y", ""}, {a29 + "x", A29 + "X"}},
       {1, 0}},
      {"none for a word that holds an Esc where it can be typed",
       {"AB\x1B" "C", A29 + "\x1B"}, kLower,
       {{"AB\x1B" "C", ""}, {A29 + "\x1B", ""}, {a29 + "\x1B", A29 + "\x1B"}}, {1, 0}},
      {"nothing asked, nothing added", {"Haus", "hausbacken"}, CaseOptions{},
       {{"Haus", ""}, {"hausbacken", ""}}, {0, 0}},
  };
  for (const Case& c : cases) {
    CaseCounts counts;
    EXPECT_EQ(written_for(c.sorted, c.options, counts), c.written) << c.name;
    // The two counts are checked apart, since a form added under the wrong heading would leave the
    // list of words unchanged.
    EXPECT_EQ(counts.lower_case, c.counts.lower_case) << c.name;
    EXPECT_EQ(counts.plain_letters, c.counts.plain_letters) << c.name;
  }
}

// Words of a few letters drawn from capitals, small letters, accents, ß and a blank, in many
// mixes: every form of every word, typed, finds an entry of exactly that form, and every entry
// can be shown.
TEST(CaseEntriesTest, EveryFormFindsItsOwnEntryAndNoneIsHidden) {
  // The ß is there because its plain form "ss" is longer than the letter it replaces, and the
  // blank because it sorts before all the letters.
  const std::vector<std::string> letters = {"a", "A", "\x84", "\x8E", "\xE1", "b", " "};
  std::vector<std::string> all;
  for (const auto& x : letters) {
    all.push_back(x);
    for (const auto& y : letters) {
      all.push_back(x + y);
      for (const auto& z : letters) all.push_back(x + y + z);
    }
  }
  // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a failing
  // round comes back on every run. Each round keeps about a quarter of the 7 + 49 + 343 = 399
  // words.
  std::mt19937 random(437);
  for (int round = 0; round < 30; ++round) {
    std::vector<std::string> sorted;
    for (const std::string& word : all) {
      if (random() % 4 == 0) sorted.push_back(word);
    }
    // std::string compares its bytes as unsigned, so accented letters come after all the ASCII
    // ones, the order with_case_entries is given in the tables above too.
    std::sort(sorted.begin(), sorted.end());
    CaseCounts counts;
    const Written written = written_for(sorted, kBoth, counts);
    std::vector<std::string> words;
    for (const auto& [word, copied] : written) words.push_back(word);
    ASSERT_TRUE(std::is_sorted(words.begin(), words.end())) << round;
    // Real entries plus counted additions must account for every line, so nothing is dropped,
    // doubled or added without being counted.
    ASSERT_EQ(written.size(), sorted.size() + counts.lower_case + counts.plain_letters);

    for (std::size_t i = 0; i < words.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        // Each word is typed as far as it can be and held against every word before it. A match
        // there would stop the search early, and the later entry could never be shown.
        ASSERT_FALSE(datafiles::entry_matches(words[j], typable_key(words[i])))
            << "round " << round << ": \"" << words[i] << "\" hidden behind \"" << words[j] << '"';
      }
    }
    for (const std::string& word : sorted) {
      for (const TypedForm& form : typed_forms(word, kBoth)) {
        // The first match is the one that counts, as for a user typing the form. Finding some
        // match is not enough: it must be the form itself, not an earlier or longer word that also
        // answers to it.
        const auto found = std::find_if(words.begin(), words.end(), [&](const std::string& w) {
          return datafiles::entry_matches(w, form.word);
        });
        ASSERT_NE(found, words.end()) << form.word;
        EXPECT_EQ(*found, form.word) << "round " << round << ": typing \"" << form.word << '"';
      }
    }
  }
}

// A failed lookup comes back as its status in brackets followed by the error text, so hits and
// misses can stand in the same table of expected strings.
std::string lookup(const std::string& dir, const std::string& direction, const std::string& word) {
  const ToolRun run = run_tool_with({"-C", dir, "lookup", direction, word});
  if (run.status == 0) return run.out;
  std::string failed = "(";
  failed += std::to_string(run.status);
  return failed + ") " + run.err;
}

TEST(CaseEntriesTest, InitAddsThemAndTheCheckFindsNothingHidden) {
  ScratchDirectory dir;
  const auto source = dir.write(
      "words.tsv",
      "Haus\thouse\nhausbacken\thome-made\nHaus\tbuilding\nEssen\tfood\nessen\teat\n"
      "M\u00E4dchen\tgirl\nWasser\twater\nWASSER\tWATER\n");
  const std::string data = dir.file("data");
  const ToolRun run = run_tool_with({"init", data, "German", "English", source});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("  added 3 lower-case entries, so that a word typed in small letters "
                         "finds the one written with capitals\n"),
            std::string::npos)
      << run.out;
  // The copy of a merged entry is not counted as a second merge.
  EXPECT_NE(run.out.find("merged 2 entries into 1 entry "), std::string::npos) << run.out;
  EXPECT_EQ(run_tool_with({"check", "--strict", data}).status, 0);
  // The help text written with the data has to agree with the options; the run without case
  // entries further down expects the opposite sentence.
  EXPECT_NE(dir.read("data/ldeck1.hlp").find("small letters find capitals too"), std::string::npos);

  struct Case {
    std::string word;
    std::string shows;
  };
  // "hausb" shows that the start of a word is enough to find it, which is why an added "haus" has
  // to come before hausbacken. "madchen" finds nothing because plain letters were not asked for in
  // this run.
  const std::vector<Case> cases = {
      // A copy names its real entry, as the real entry's own first screen does.
      {"haus", "(Haus) house; building\n"},
      {"Haus", "(Haus) house; building\n"},
      {"hausb", "(hausbacken) home-made\n"},
      {"wasser", "(Wasser) water\n"},
      {"WASSER", "(WASSER) WATER\n"},
      {"essen", "(essen) eat\n"},
      {"Essen", "(Essen) food\n"},
      {"m\u00E4dchen", "(M\u00E4dchen) girl\n"},
      {"madchen", "(1) lexideck-dict: ger-eng.dic: Word not found\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup(data, "1", c.word), c.shows) << c.word;

  // The same directory is written again, this time with plain letters on top of the lower-case
  // forms.
  const ToolRun plain =
      run_tool_with({"init", "--force", "--plain-letters", data, "German", "English", source});
  ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
  EXPECT_NE(plain.out.find("  added 2 plain-letter entries"), std::string::npos) << plain.out;
  // The plain-letter form comes before its real entry and still copies its first screen.
  EXPECT_EQ(lookup(data, "1", "madchen"), "(M\u00E4dchen) girl\n");
  EXPECT_EQ(lookup(data, "1", "Madchen"), "(M\u00E4dchen) girl\n");
  EXPECT_EQ(run_tool_with({"check", "--strict", data}).status, 0);

  const ToolRun off =
      run_tool_with({"init", "--force", "--no-case-entries", data, "German", "English", source});
  ASSERT_EQ(off.status, 0) << off.out << off.err;
  EXPECT_EQ(off.out.find("lower-case"), std::string::npos) << off.out;
  // The contrast to the first run: with no entry for the small-letter form, typing "haus" lands on
  // the next word that starts that way, and the house is not found.
  EXPECT_EQ(lookup(data, "1", "haus"), "(hausbacken) home-made\n");
  EXPECT_NE(dir.read("data/ldeck1.hlp").find("house and House are different words"),
            std::string::npos);
}

// Unlike init, import adds the forms only on request, and it refuses the request without --sort,
// because the place of a form depends on the byte order of the words around it.
TEST(CaseEntriesTest, ImportAddsThemOnlyWhenAskedAndSorting) {
  ScratchDirectory dir;
  // The two lines stand in the wrong byte order on purpose, so that the output shows whether
  // sorting took place.
  const auto source = dir.write("words.tsv", "hausbacken\thome-made\nHaus\thouse\n");
  const ToolRun unsorted = run_tool_with({"import", "--case-entries", source, dir.file("a.dic")});
  EXPECT_EQ(unsorted.status, 2);
  EXPECT_NE(unsorted.err.find("need --sort"), std::string::npos) << unsorted.err;
  // The bad combination is turned down before any output file is created.
  EXPECT_FALSE(dir.exists("a.dic"));

  ASSERT_EQ(run_tool_with({"import", "--sort", source, dir.file("b.dic")}).status, 0);
  // Sorting alone adds nothing. Haus comes first because capitals have lower byte values than
  // small letters.
  EXPECT_EQ(dir.read("b.dic"), "Haus,house\r\nhausbacken,home-made\r\n");
  const ToolRun sorted = run_tool_with({"import", "--sort", "--case-entries", source, dir.file("c.dic")});
  ASSERT_EQ(sorted.status, 0) << sorted.err;
  // The added "haus" carries the translation of Haus and falls between the two real words.
  EXPECT_EQ(dir.read("c.dic"), "Haus,house\r\nhaus,house\r\nhausbacken,home-made\r\n");
  // The count in the report takes in the added entry: two from the source and one form.
  EXPECT_NE(sorted.out.find("wrote " + dir.file("c.dic") + ": 3 entries, sorted"), std::string::npos)
      << sorted.out;
}

}  // namespace
}  // namespace lexideck::tools
