// The dictionary search: the first entry that begins with the word wins, case counts, the
// not-found text, a last entry without a meaning, long results, and the not-found route's reach
// over the result's wait.
#include "lookup/dictionary_search.hpp"

#include <set>

#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

using DictionarySearch = ProgramTest;

// Drives the program with scripted keys and checks what a dictionary search leaves on the screen
// and in the state. The program tests write the data files, then run a script of menu key, typed
// word, Enter and y. A run that returns std::nullopt is still waiting when the script ends, while
// 0 means the program ended. The last test calls the match rule directly.
struct SearchCase {
  const char* name;
  std::string dictionary;  // bytes of eng-nld.dic
  std::string word;        // typed, then Enter
  std::string result;      // row 8, trailing blanks removed
  friend std::ostream& operator<<(std::ostream& out, const SearchCase& c) { return out << c.name; }
};

class SearchResult : public ProgramTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchResult, ShowsTheRowOfTheResult) {
  write_standard_files();
  // Written after the standard files so that the case's bytes replace the dictionary they bring.
  write_file("eng-nld.dic", GetParam().dictionary);
  EXPECT_EQ(run(script({{key("1")}, typed(GetParam().word), keys({kEnter, "y"})})), std::nullopt)
      << "waits at the result";
  EXPECT_EQ(row(6), "Looking for word");
  EXPECT_TRUE(text_colour(6, 1, 80, 7));
  EXPECT_EQ(row(8), GetParam().result);
  EXPECT_TRUE(text_colour(8, 1, 80, 7));
  EXPECT_EQ(row(10), "") << "the confirmation was cleared";
  EXPECT_FALSE(channels.is_open(kDictionaryChannel));
  EXPECT_EQ(state.error_route, ErrorRoute::not_found) << "in force until the next menu";
}

// "hou" begins both house and hour, and house wins by standing first. For zebra the word matches,
// but reading its meaning runs past the end of the file, which ends as not found.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchResult,
    ::testing::Values(
        SearchCase{"FirstEntryThatBeginsWithTheWord", "cat,kat\r\nhouse,huis\r\nhour,uur\r\n",
                   "hou", "hou means : huis"},
        SearchCase{"WholeWord", "cat,kat\r\nhouse,huis\r\nhour,uur\r\n", "hour",
                   "hour means : uur"},
        SearchCase{"ShorterEntryDoesNotMatch", "hous,x\r\nhouses,huizen\r\n", "house",
                   "house means : huizen"},
        SearchCase{"CaseCounts", "house,huis\r\nHouse,Huis\r\n", "House", "House means : Huis"},
        SearchCase{"EmptyWordTakesTheFirstEntry", "cat,kat\r\nhouse,huis\r\n", "",
                   " means : kat"},
        SearchCase{"NoMatch", "cat,kat\r\nhouse,huis\r\n", "dog", "dog means : Word not found"},
        SearchCase{"NoEntries", "", "dog", "dog means : Word not found"},
        SearchCase{"LastEntryWithoutMeaning", "cat,kat\r\nzebra\r\n", "zebra",
                   "zebra means : Word not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionarySearch, NotFoundTextKeepsItsTrailingBlank) {
  write_standard_files();
  EXPECT_EQ(run(script({{key("1")}, typed("dog"), keys({kEnter, "y"})})), std::nullopt);
  // Checked in the state because row() drops trailing blanks and would hide the last one.
  EXPECT_EQ(state.meaning, "Word not found ");
}

TEST_F(DictionarySearch, SecondDirectionReadsTheOtherDictionary) {
  write_standard_files();
  EXPECT_EQ(run(script({{key("2")}, typed("hui"), keys({kEnter, "y"})})), std::nullopt);
  EXPECT_EQ(row(8), "hui means : house");
}

TEST_F(DictionarySearch, LongMeaningStartsOnTheNextRowAndWraps) {
  write_standard_files();
  // The meaning has 100 characters: row 9 takes 80, the 70 m's and 10 n's, and row 10 the other 20
  // n's.
  const std::string meaning = std::string(70, 'm') + std::string(30, 'n');
  write_dictionary("eng-nld.dic", {{"cat", meaning}});
  EXPECT_EQ(run(script({{key("1")}, typed("cat"), keys({kEnter, "y"})})), std::nullopt);
  EXPECT_EQ(row(8), "cat means :");
  EXPECT_EQ(row(9), meaning.substr(0, 80));
  EXPECT_EQ(row(10), meaning.substr(80));
}

TEST_F(DictionarySearch, KeyAfterTheResultReturnsToTheMenuWithTheLookupReset) {
  write_standard_files();
  EXPECT_EQ(run(script({{key("1")}, typed("cat"), keys({kEnter, "y", kUp})})), std::nullopt);
  expect_menu();
  EXPECT_EQ(state.search_word, "");
  EXPECT_EQ(state.meaning, "");
  EXPECT_EQ(state.typed_count, 0);
  // The dictionary's name and the last entry read are not part of the reset and keep their values
  // from the lookup.
  EXPECT_EQ(state.dictionary_file, "eng-nld.dic");
  EXPECT_EQ(state.entry_word, "cat");
}

TEST_F(DictionarySearch, EveryLookupReadsTheFileFromItsStart) {
  write_standard_files();
  // The x leaves the result and the 1 starts a second lookup in the same run. Reading on from
  // where the first one stopped could pass cat by.
  EXPECT_EQ(run(script({{key("1")}, typed("hour"), keys({kEnter, "y", "x", "1"}), typed("cat"),
                        keys({kEnter, "y"})})),
            std::nullopt);
  EXPECT_EQ(row(8), "cat means : kat");
}

TEST_F(DictionarySearch, FailureInTheResultsWaitShowsTheNotFoundText) {
  write_standard_files();
  // The first poll after each result is shown fails: the found meaning's, then the not-found
  // text's that the handler shows for it. Each goes to the not-found handler, which lets go of
  // it, so the second is not an unhandled one; the third showing waits for a key.
  std::set<std::string> failed_after;
  display.fail_poll_when = [&] {
    return state.error_route == ErrorRoute::not_found && row(8).starts_with("cat means : ") &&
           failed_after.insert(state.meaning).second;
  };
  EXPECT_EQ(run(script({{key("1")}, typed("cat"), keys({kEnter, "y"})})), std::nullopt);
  EXPECT_EQ(failed_after, (std::set<std::string>{"kat", "Word not found "}));
  EXPECT_EQ(row(8), "cat means : Word not found");
  EXPECT_FALSE(state.in_handler);
  EXPECT_EQ(state.error_route, ErrorRoute::not_found);
  EXPECT_TRUE(platform.standard_output.empty());
  EXPECT_EQ(console.mode(), console::Mode::graphics);
}

TEST_F(DictionarySearch, NextMenuPutsTheGeneralRouteBack) {
  write_standard_files();
  // A failure in the menu's wait after a result is no longer a not-found one: the first poll of
  // the menu that follows the result fails.
  bool result_shown = false;
  display.fail_poll_when = [&] {
    if (row(8) == "cat means : kat") result_shown = true;
    return result_shown && state.error_route == ErrorRoute::general;
  };
  EXPECT_EQ(run(script({{key("1")}, typed("cat"), keys({kEnter, "y", "x"})})), 0);
  EXPECT_TRUE(result_shown);
  EXPECT_EQ(row(1), "Error in Lexi deck");
  EXPECT_EQ(row(2), "eng-nld.dic");
}

TEST(MatchRule, ComparesTheBeginningCodeForCode) {
  struct Case {
    std::string_view entry, word;
    bool matches;
  };
  // An empty word matches even an empty entry, but an empty entry matches no longer word. The
  // codes E9 and C9 differ by 0x20, as the two cases of an ASCII letter do, so a comparison that
  // ignored that bit would fail the last case.
  for (const Case& c : {Case{"house", "hou", true}, Case{"house", "house", true},
                        Case{"hous", "house", false}, Case{"house", "House", false},
                        Case{"", "", true}, Case{"x", "", true}, Case{"", "x", false},
                        Case{"\xE9t\xE9", "\xE9", true}, Case{"\xE9t\xE9", "\xC9", false}}) {
    EXPECT_EQ(lookup::entry_matches(c.entry, c.word), c.matches) << c.entry << " / " << c.word;
  }
}

}  // namespace
}  // namespace lexideck::app::testing
