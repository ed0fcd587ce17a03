// Turning a dictionary around: the translations a meaning lists, in the shapes FreeDict and
// hand-made lists write them, and import --reverse and init with one source, end to end.
#include "tools/import/reversal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dictd_database.hpp"
#include "tool_test_support.hpp"

namespace lexideck::tools {
namespace {

using testing::DictdDatabase;
using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;

TEST(ReversalTest, ListsTheTranslationsOfAMeaning) {
  struct Case {
    std::string meaning;
    std::vector<std::string> words;  // each "word" or "word | its context"
    std::uint64_t without_word = 0;
    std::uint64_t sentences = 0;
  };
  const std::vector<Case> cases = {
      // numbered senses, and lists in them
      {"1. daughter 2. girl, lass, wench", {"daughter", "girl", "lass", "wench"}},
      {"1.  [cul] 2. grater", {"grater"}, 1},
      {"1. drummer, percussionist 2.  [cul] whisk", {"drummer", "percussionist", "whisk | [cul]"}},
      {"1. in 3. place", {"in 3. place"}},  // numbers out of turn split nothing
      {"1. blue 2. blue, sad", {"blue", "sad"}},  // each word once
      {"huis; woning, onderdak", {"huis", "woning", "onderdak"}},
      {"[chem.] 2,4-dinitrotoluene <n>", {"2,4-dinitrotoluene | [chem.]"}},
      {"a -> b, c", {"a -> b", "c"}},
      // tags: grammar and glosses left out, domain tags kept with the source word; the tags
      // before a sense's first translation are the whole sense's
      {" [bot.] pistachio trees, pistachio shrubs [Am.]",
       {"pistachio trees | [bot.]", "pistachio shrubs | [bot.] [Am.]"}},
      {"colour(s) (of paint), {f} hue, (fam.) telly", {"colour", "hue", "telly"}},
      {"\"kat\", poes", {"kat", "poes"}},
      // an abbreviation after a translation's grammar tag is a translation of its own; a
      // pronunciation is no word
      {"abscissic acid <n>ABA,  /aba/", {"abscissic acid", "ABA"}, 1},
      {"recycling centre <n> [Br.] , waste recycling centre <n> [Am.] HWRC",
       {"recycling centre | [Br.]", "waste recycling centre | [Am.]", "HWRC"}},
      // examples, notes and references end the translations
      {"knowledge gap <n>, gap in one's knowledge <n> \"Da habe ich eine Bildungsl\u00FCcke!\"  "
       "- That's a gap in my knowledge, clearly Synonym: {Wissensl\u00FCcke} see: {L\u00FCcken}",
       {"knowledge gap", "gap in one's knowledge"}},
      {"water sports, golden shower [Am.]  [slang] Note: urination in sex",
       {"water sports", "golden shower | [Am.] [slang]"}},
      {"1. \"Il faut quelque chose\" We need something 2. \"Il faut faire\" You have to", {}},
      // sentences are no words to look up; abbreviations with full stops are
      {"In 1900 he left England, never to return.", {}, 0, 1},
      {"romp, Dogs love a good romp. [fig.]", {"romp"}, 0, 1},
      {"one two three four five six seven eight nine, ten", {"ten"}, 0, 1},
      {"perform sth., give sb. sth., Good day!", {"perform sth.", "give sb. sth.", "Good day!"}},
      // nothing that can be a word
      {"[cul]", {}, 1},
      {"\u2026, \u2014", {}, 2},
      {"", {}},
  };
  for (const Case& c : cases) {
    const TranslationList list = list_translations(c.meaning);
    std::vector<std::string> words;
    for (const Translation& t : list.translations) {
      words.push_back(t.context.empty() ? t.word : t.word + " | " + t.context);
    }
    EXPECT_EQ(words, c.words) << c.meaning;
    EXPECT_EQ(list.without_word, c.without_word) << c.meaning;
    EXPECT_EQ(list.sentences, c.sentences) << c.meaning;
  }
}

// A French-English database shaped as Debian's freedict-fra-eng: headword lines with
// pronunciation and gender, numbered senses, a domain tag, and a verb known only by examples.
DictdDatabase french_english() {
  DictdDatabase db;
  db.add("00-database-short", "French-English test dictionary\n");
  db.add("batteur",
         "batteur /bat\u0153\u0280/ <n, masc>\n1. drummer, percussionist\n2.  [cul] whisk\n");
  db.add("falloir",
         "falloir /falwa\u0280/ <v>\n1.\n      \"Il faut quelque chose\"\n We need something\n");
  db.add("fille", "fille /fij/ <n, fem>\n1. daughter\n2. girl, lass, wench\n");
  db.add("gosse", "gosse /gos/ <n, masc>\nkid, girl\n");
  db.add("r\u00E2pe", "r\u00E2pe /\u0280\u0251p/ <n, fem>\n1.  [cul]\n2. grater\n");
  return db;
}

TEST(ReversalTest, InitTurnsAFreeDictPairAround) {
  ScratchDirectory dir;
  french_english().write(dir, "fra-eng", true);
  const ToolRun run =
      run_tool_with({"init", dir.file("data"), "French", "English", dir.file("fra-eng.index")});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  struct Lookup {
    std::string word, meaning;
  };
  const std::vector<Lookup> lookups = {
      {"daughter", "fille /fij/ <n, fem>\n"},
      {"girl", "fille /fij/ <n, fem>; gosse /gos/ <n, masc>\n"},  // merged, in source order
      {"grater", "r\u00E2pe <n, fem>\n"},
      {"whisk", "batteur <n, masc> [cul]\n"},
      {"kid", "gosse /gos/ <n, masc>\n"},
  };
  for (const Lookup& lookup : lookups) {
    EXPECT_EQ(run_tool_with({"lookup", dir.file("data/eng-fre.dic"), lookup.word}).out,
              "(" + lookup.word + ") " + lookup.meaning)
        << lookup.word;
  }
  // Neither a sense number nor an example became a word.
  for (const std::string word : {"1", "[", "\"", "We", "Il"}) {
    EXPECT_EQ(run_tool_with({"lookup", dir.file("data/eng-fre.dic"), word}).status, 1) << word;
  }
  EXPECT_NE(run.out.find("  turned 4 entries around into 10 words, one for each translation their "
                         "meanings list\n"
                         "  left out 1 entry whose meaning lists no translation that can be a "
                         "word (the first on line 3)\n"
                         "  left out 1 sense or list item holding only tags or a pronunciation\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("checked 4 files: no problems\n"), std::string::npos) << run.out;
}

TEST(ReversalTest, ASourceOfDefinitionsIsNotTurnedAround) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv",
                                "house\tA building for people to live in.\n"
                                "cat\tA small animal that purrs and catches mice.\n"
                                "dog\thond\n");
  const ToolRun run = run_tool_with({"import", "--reverse", source, dir.file("out.dic")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("words.tsv: cannot be turned around: only 1 of its 3 meanings list "
                         "translations that can be words to look up"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.names(), std::vector<std::string>{"words.tsv"});  // nothing written, no leftovers

  // init with it alone makes nothing either.
  EXPECT_EQ(run_tool_with({"init", dir.file("data"), "English", "Dutch", source}).status, 1);
  EXPECT_FALSE(dir.exists("data/ldeck.dat"));
}

}  // namespace
}  // namespace lexideck::tools
