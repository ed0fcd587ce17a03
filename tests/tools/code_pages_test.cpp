// Code pages in the data tool: init and import choose the page that holds a source's letters,
// write in it and name it in ldeck.dat; lookup and dump print through it; check reads the fifth
// field and counts what the page cannot hold; a source no page holds is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charset/code_page.hpp"
#include "charset/transliteration.hpp"
#include "tool_test_support.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/page_choice.hpp"

namespace lexideck::tools {
namespace {

using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;

struct SetCase {
  const char* language;
  const char* short_name;  // of the file names init makes
  int page;
  std::string source;      // TSV, UTF-8: the language's words and their English meanings
  std::string word;        // a word to look up in its own script, UTF-8
  std::string meaning;     // what lookup prints for it
  std::string lower_word;  // the lower-case form of a word with a capital, found by its entry
  std::string english;     // an English word of the turned-around dictionary, and what it gives
  std::string english_meaning;
};

const SetCase kSets[] = {
    {"Russian", "rus", 866, "дом\thouse\nкошка\tcat\nЁлка\tfir tree\n", "кош", "(кошка) cat", "ёлка",
     "house", "(house) дом"},
    {"Greek", "gre", 737, "θάλασσα\tsea\nσπίτι\thouse\nΆνθρωπος\tman\n", "θάλασσα", "(θάλασσα) sea",
     "άνθρωπος", "sea", "(sea) θάλασσα"},
    {"Polish", "pol", 852, "łódź\tboat\ndom\thouse\nŻółw\tturtle\n", "łódź", "(łódź) boat", "żółw",
     "turtle", "(turtle) Żółw"},
    {"Turkish", "tur", 857, "ağaç\ttree\nşehir\tcity\nİstanbul\tIstanbul\n", "ağaç", "(ağaç) tree",
     "istanbul", "city", "(city) şehir"},
};

TEST(CodePagesTest, InitChoosesThePageOfTheLanguageAndEveryCommandUsesIt) {
  for (const SetCase& c : kSets) {
    SCOPED_TRACE(c.language);
    ScratchDirectory dir;
    const auto source = dir.write("words.tsv", c.source);
    const std::string data = dir.file("data");
    const ToolRun run = run_tool_with({"init", data, c.language, "English", source});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string page = std::to_string(c.page);
    EXPECT_NE(run.out.find("writing in code page " + page + " (it holds every letter"),
              std::string::npos)
        << run.out;
    // The fifth field names the page; the check reads it and finds nothing wrong.
    const std::string forward_name = std::string(c.short_name) + "-eng.dic";
    EXPECT_EQ(dir.read("data/ldeck.dat"), std::string(c.language) + "\r\nEnglish\r\n" +
                                              forward_name + "\r\neng-" + c.short_name +
                                              ".dic\r\n" + page + "\r\n");
    EXPECT_NE(run.out.find(", code page " + page + "\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("checked 4 files: no problems"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("written exactly in code page " + page + " (100.00 %)"),
              std::string::npos)
        << run.out;
    // The words are the page's bytes, and lookup and dump show them in their script.
    const charset::CodePage& set_page = *charset::find_code_page(c.page);
    const std::string forward = dir.read("data/" + forward_name);
    EXPECT_NE(forward.find(set_page.from_utf8(c.word)), std::string::npos);
    EXPECT_EQ(run_tool_with({"-C", data, "lookup", "1", c.word}).out, c.meaning + "\n");
    EXPECT_EQ(run_tool_with({"-C", data, "lookup", "2", c.english}).out, c.english_meaning + "\n");
    // The lower-case entry, made by the page's letter case.
    EXPECT_EQ(run_tool_with({"-C", data, "lookup", "1", c.lower_word}).status, 0) << c.lower_word;
    const ToolRun dump = run_tool_with({"-C", data, "dump", forward_name});
    EXPECT_NE(dump.out.find("\"" + c.word), std::string::npos) << dump.out;
    // A bare file is read in the page asked for.
    EXPECT_EQ(run_tool_with({"lookup", "--code-page", page, data + "/" + forward_name, c.word})
                  .out,
              c.meaning + "\n");
  }
}

TEST(CodePagesTest, PlainLetterEntriesAreThePagesOwn) {
  struct Case {
    const char* source;
    const char* typed;  // plain letters, as a keyboard without the page's letters types them
    const char* meaning;
  };
  const Case cases[] = {
      {"łódź\tboat\n", "lodz", "(łódź) boat"},          // 852
      {"Ёлка\tfir tree\n", "елка", "(Ёлка) fir tree"},  // 866: ё typed as е, lower case too
      {"άνθρωπος\tman\n", "ανθρωπος", "(άνθρωπος) man"},  // 737: the accent dropped
      {"şehir\tcity\n", "sehir", "(şehir) city"},       // 857
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ScratchDirectory dir;
    const auto source = dir.write("words.tsv", c.source);
    const ToolRun run =
        run_tool_with({"init", "--plain-letters", dir.file("data"), "One", "English", source});
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run_tool_with({"-C", dir.file("data"), "lookup", "1", c.typed}).out,
              std::string(c.meaning) + "\n");
  }
}

TEST(CodePagesTest, ASourceNoPageHoldsIsRefusedNamingTheLetters) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<std::string> named;  // in the message
  };
  const Case cases[] = {
      {"Greek and Russian", "θάλασσα\tморе\nσπίτι\tдом\nγάτα\tкошка\n",
       {"no one page holds them together with the rest", "different characters"}},
      {"Japanese", "日本語\tJapanese\n猫\tcat\n", {"letters no page holds: U+", "(\xE6\x97\xA5) 1"}},
      {"Hindi", "घर\thouse\nबिल्ली\tcat\n", {"letters no page holds: U+0932", "U+0918 (\xE0\xA4\x98) 1", "(7 different characters)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    const auto source = dir.write("words.tsv", c.source);
    const ToolRun run = run_tool_with({"init", dir.file("data"), "One", "Two", source});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no code page holds the letters of this source"), std::string::npos)
        << run.err;
    for (const std::string& text : c.named) {
      EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
    }
    EXPECT_FALSE(dir.exists("data/ldeck.dat"));
    const ToolRun import = run_tool_with({"import", source, dir.file("out.dic")});
    EXPECT_EQ(import.status, 1);
    EXPECT_NE(import.err.find("no code page holds the letters"), std::string::npos);
    EXPECT_FALSE(dir.exists("out.dic"));
  }
}

// A set in page 866 written by hand: its ldeck.dat, a dictionary and the help.
void write_set(const ScratchDirectory& dir, const std::string& fifth, const std::string& dictionary) {
  dir.write("ldeck.dat", "Russian\r\nEnglish\r\nrus-eng.dic\r\neng-rus.dic\r\n" + fifth);
  dir.write("rus-eng.dic", dictionary);
  dir.write("eng-rus.dic", "house,\xA4\xAE\xAC\r\n");
  std::string help;
  for (int i = 0; i < 22; ++i) help += "line\r\n";
  dir.write("ldeck1.hlp", help);
}

TEST(CodePagesTest, CheckReadsTheFifthFieldAndCountsLettersInThePage) {
  struct Case {
    std::string fifth;
    int status;
    std::string found;  // in the report; empty for none
  };
  const Case cases[] = {
      {"866\r\n", 0, ", code page 866\n"},
      {"", 0, ""},  // no fifth field: page 437
      {"\r\n", 0, ""},  // an empty fifth field names no page either
      {"1251\r\n", 1, "the fifth field, \"1251\", names no code page the program knows (437, 737"},
      {"cp866\r\n", 1, "the fifth field, \"cp866\", names no code page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fifth);
    ScratchDirectory dir;
    write_set(dir, c.fifth, "\xA4\xAE\xAC,house\r\n");
    const ToolRun run = run_tool_with({"check", dir.path()});
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    if (!c.found.empty()) {
      EXPECT_NE(run.out.find(c.found), std::string::npos) << run.out;
    }
  }
}

TEST(CodePagesTest, LostLettersAreCountedWithThePagesLetters) {
  // "что??" in page 866: three letters and two question marks, which is no lost word there;
  // read as page 437 (τΓ« and two marks) it would be. "??? ????" is lost in every page.
  ScratchDirectory dir;
  write_set(dir, "866\r\n", "\xE7\xE2\xAE??,what\r\n???,house\r\ncat,???? ?????\r\n");
  const ToolRun run = run_tool_with({"check", dir.path()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.find("\"что??\" is mostly '?'"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("the word \"???\" is mostly '?' in place of letters: code page 866 lacks "
                         "them"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("the meaning of \"cat\""), std::string::npos) << run.out;
  // The dictionary checked on its own is read in the page of the set beside it, or the one asked
  // for.
  const ToolRun alone = run_tool_with({"check", dir.file("rus-eng.dic")});
  EXPECT_EQ(alone.out.find("is mostly '?'", alone.out.find("что??")), std::string::npos)
      << alone.out;
  EXPECT_NE(alone.out.find("code page 866 lacks them"), std::string::npos) << alone.out;
  const ToolRun as_437 = run_tool_with({"check", "--code-page", "437", dir.file("rus-eng.dic")});
  EXPECT_NE(as_437.out.find("the word \"\u03C4\u0393\u00AB??\" is mostly '?'"), std::string::npos)
      << as_437.out;

  // A Greek word imported into page 866 all the same is what check counts.
  const auto source = dir.write("words.tsv", "θάλασσα\tsea\nдом\thouse\n");
  ScratchDirectory set;
  const ToolRun init =
      run_tool_with({"init", "--code-page", "866", set.file("data"), "Russian", "English", source});
  EXPECT_EQ(init.status, 1);
  EXPECT_NE(init.out.find("the word \"???????\" is mostly '?' in place of letters: code page 866 "
                          "lacks them"),
            std::string::npos)
      << init.out;
  EXPECT_NE(init.err.find("code page 866 lacking their letters"), std::string::npos) << init.err;
}

TEST(CodePagesTest, ImportWritesInTheSetsPageAndRefusesAnotherUnlessAsked) {
  ScratchDirectory dir;
  write_set(dir, "866\r\n", "\xA4\xAE\xAC,house\r\n");
  const auto russian = dir.write("ru.tsv", "кот\tcat\n");
  const ToolRun into = run_tool_with({"import", russian, dir.file("more.dic")});
  ASSERT_EQ(into.status, 0) << into.err;
  EXPECT_EQ(dir.read("more.dic"), "\xAA\xAE\xE2,cat\r\n");
  EXPECT_NE(into.out.find("writing in code page 866"), std::string::npos) << into.out;

  const auto polish = dir.write("pl.tsv", "łódź\tboat\n");
  const ToolRun refused = run_tool_with({"import", polish, dir.file("pl.dic")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("the source's letters need code page 852"), std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("names code page 866"), std::string::npos) << refused.err;
  EXPECT_FALSE(dir.exists("pl.dic"));
  const ToolRun told = run_tool_with({"import", "--code-page", "852", polish, dir.file("pl.dic")});
  ASSERT_EQ(told.status, 0) << told.err;
  EXPECT_EQ(dir.read("pl.dic"), "\x88\xA2\x64\xAB,boat\r\n");
  EXPECT_NE(told.out.find("warning: " + dir.file("ldeck.dat") + " names code page 866, not 852"),
            std::string::npos)
      << told.out;

  const ToolRun bad = run_tool_with({"import", "--code-page", "1252", polish, dir.file("x.dic")});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--code-page takes one of 437, 737"), std::string::npos) << bad.err;
}

TEST(CodePagesTest, TheEncoderWritesEachPagesLettersAndSpellsTheOthersPlain) {
  struct Case {
    int page;
    std::string utf8;
    std::string written;  // in the page's bytes
    std::uint64_t changed;
  };
  const Case cases[] = {
      {866, "дом", "\xA4\xAE\xAC", 0},
      {866, "и\xCC\x86", "\xA9", 0},            // и and a combining breve are й
      {866, "café", "cafe", 1},                 // a letter the page lacks, plain
      {866, "łódź", "lodz", 3},
      {866, "θ", "?", 1},
      {866, "\xE2\x80\x9C" "x\xE2\x80\x9D", "\"x\"", 2},
      {852, "a\xCC\xA8", "\xA5", 0},            // a and a combining ogonek are ą
      {852, "łódź", "\x88\xA2\x64\xAB", 0},
      {737, "α\xCC\x81", "\xE1", 0},            // α and a combining acute are ά
      {737, "ΐ", "\xA0", 1},                    // ι with two accents 737 lacks: plain ι
      {437, "łódź", "l\xA2" "dz", 2},            // 437 as it always was
      {437, "\xC4\xB3", "ij", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + c.utf8);
    Cp437Encoder encoder(*charset::find_code_page(c.page));
    EXPECT_EQ(encoder.encode(c.utf8), c.written);
    EXPECT_EQ(encoder.changed_by_last(), c.changed);
  }
}

TEST(CodePagesTest, ThePageChosenIsTheOneThatHoldsTheLetters) {
  struct Case {
    std::string text;
    int page;
  };
  const Case cases[] = {
      {"house Haus Mädchen Straße café", 437},  // 437 holds them all
      {"plain English", 437},
      {"Être À la fenêtre, Île", 850},          // accented capitals 437 lacks
      {"Þingvellir, fjörður", 850},
      {"łódź, żółw, źrebię", 852},
      {"dům, kůň, žluťoučký", 852},
      {"дом кошка ёлка", 866},
      {"ѓоа ќерка љубов", 855},                 // Macedonian letters Russian lacks
      {"θάλασσα σπίτι", 737},
      {"ağaç şehir İstanbul ılık", 857},
      {"ėjimas žąsis ūkis", 775},
  };
  for (const Case& c : cases) {
    CharacterTally tally;
    tally.add(c.text);
    const PageChoice choice = choose_code_page(tally);
    EXPECT_EQ(choice.page->number(), c.page) << c.text;
    EXPECT_FALSE(choice.refused()) << c.text;
  }
}

}  // namespace
}  // namespace lexideck::tools
