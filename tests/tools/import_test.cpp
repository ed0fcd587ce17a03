// lexideck-dict import: TSV, CSV and dictd sources, values that must be quoted or mended, the
// read-back through the program's reader, and the file that is never left half written.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fieldfile/channel_table.hpp"
#include "failure.hpp"
#include "dictd_database.hpp"
#include "tool_test_support.hpp"
#include "tools/import/dictd.hpp"
#include "tools/import/sources.hpp"
#include "tools/import/writer.hpp"

namespace lexideck::tools {
namespace {

using testing::DictdDatabase;
using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;
using testing::fields_of;

// One row for each shape a tab-separated file can take: a byte order mark, CRLF and bare LF
// endings, a blank line, a column too many and a column too few. The run must succeed all the
// same, and the report must account for the row it drops.
TEST(ImportTest, TabSeparatedValues) {
  ScratchDirectory dir;
  const auto source =
      dir.write("words.tsv", "\xEF\xBB\xBF" "cat\tkat\r\nhouse\thuis, woning\n\nhour\tuur\textra\n"
                             "lonely\n");
  const ToolRun run = run_tool_with({"import", source, dir.file("out.dic")});
  EXPECT_EQ(run.status, 0) << run.err;
  // The exact bytes are compared, not the parsed fields, so that the output's form is pinned too:
  // CRLF after each entry whatever the source used, no byte order mark, and quotes only round the
  // value with a comma. The third column of the "hour" row is dropped.
  EXPECT_EQ(dir.read("out.dic"), "cat,kat\r\nhouse,\"huis, woning\"\r\nhour,uur\r\n");
  EXPECT_NE(run.out.find("left out 1 row without column 2 (the first on line 5)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("wrote " + dir.file("out.dic") + ": 3 entries, read back exactly"),
            std::string::npos);

  // The order given to --columns matters: column 3 becomes the word and column 1 the meaning. Only
  // the "hour" row reaches a third column, so it alone survives, as "extra,hour", and the rows
  // left out do not make the run fail.
  const ToolRun columns =
      run_tool_with({"import", "--columns", "3,1", source, dir.file("cols.dic")});
  EXPECT_EQ(columns.status, 0) << columns.err;
  EXPECT_EQ(dir.read("cols.dic"), "extra,hour\r\n");

  // A name the program refuses is written all the same, with a word of warning.
  const ToolRun plus = run_tool_with({"import", source, dir.file("eng+nld.dic")});
  EXPECT_EQ(plus.status, 0);
  EXPECT_NE(plus.out.find("note: ldeck.dat cannot name this file as it is (Bad file name)"),
            std::string::npos)
      << plus.out;
}

TEST(ImportTest, CsvWithItsQuoting) {
  ScratchDirectory dir;
  const auto source = dir.write(
      "words.csv",
      "cat,kat\r\n\"a, b\",\"he said \"\"hi\"\"\"\r\n\"multi\nline\",x\n\r\nempty,\n,no word\n");
  const ToolRun run = run_tool_with({"import", source, dir.file("out.dic")});
  EXPECT_EQ(run.status, 0) << run.err;
  // An empty meaning is kept as an empty field, so "empty" still has its pair, while a row with an
  // empty word is dropped and reported.
  EXPECT_EQ(fields_of(dir.file("out.dic")),
            (std::vector<std::string>{"cat", "kat", "a, b", "he said \"hi\"", "multi\nline", "x",
                                      "empty", ""}));
  EXPECT_NE(run.out.find("left out 1 entry with an empty word (the first from line 7)"),
            std::string::npos)
      << run.out;
}

TEST(ImportTest, BadCsvWritesNothing) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"cat,kat\r\n\"never closed,x\r\n", "words.csv:2: the quote opened here is never closed"},
      {"cat,\"kat\"x\r\n", "words.csv:1: text after the closing quote of a field"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    const auto source = dir.write("words.csv", c.text);
    const ToolRun run = run_tool_with({"import", source, dir.file("out.dic")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Comparing the whole directory listing, not just asking whether out.dic exists, also catches
    // a temporary file left behind under some other name.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"words.csv"});  // no output, no leftovers
  }
}

// Sends each value through mending, writing and the program's own reader, and compares what comes
// back. A double quote is the one character changed, and only where the format cannot carry it: at
// the start of a value, or inside a value that has to be quoted for another reason such as a comma
// or an outer blank.
TEST(ImportTest, AwkwardValuesReadBackExactlyOrAreMended) {
  struct Case {
    std::string value;
    std::string read_back;  // what the program reads: the value, or its mended form
    // True only when double quotes were turned into single ones. Shortening is checked apart from
    // this, so the 40000-character case has false here although what is read back differs from the
    // value.
    bool mended;
  };
  const std::vector<Case> cases = {
      {"plain", "plain", false},
      {"", "", false},
      {"a, b", "a, b", false},
      {"  leading blanks", "  leading blanks", false},
      {"trailing blanks  ", "trailing blanks  ", false},
      {"\tleading tab", "\tleading tab", false},
      {"trailing tab\t", "trailing tab\t", false},
      {"   ", "   ", false},
      {"line\r\nend", "line\r\nend", false},
      {"line feed\nonly", "line feed\nonly", false},
      {"ends in a CR\r", "ends in a CR\r", false},
      {"say \"hi\"", "say \"hi\"", false},  // a quote inside an unquoted value is plain text
      {"\"", "'", true},                   // but one at the start would open a quoted field
      {"\"quoted\"", "'quoted'", true},
      {"a, \"b\"", "a, 'b'", true},         // a quote inside a value that must be quoted
      {" \"x\"", " 'x'", true},
      {"caf\x82 \xdb\xb2", "caf\x82 \xdb\xb2", false},
      {std::string(40000, 'x'), std::string(32767, 'x'), false},
  };
  std::vector<DictionaryEntry> entries;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string value = cases[i].value;
    // Works on a copy of the case's value, so the original length is still at hand for the
    // truncation check. The limit is 32767 characters, and of these cases only the last, with
    // 40000, goes beyond it.
    const Mending mending = make_representable(value);
    EXPECT_EQ(mending.quotes, cases[i].mended) << i;
    EXPECT_EQ(mending.truncated, cases[i].value.size() > 32767) << i;
    // The value once as a word, once as a meaning.
    std::string word = value;
    // A word may not be empty though a meaning may, so the empty case gets a made-up word: at
    // index 1 that is "w" followed by 'a' + 1, giving "wb". The same word then goes into the
    // expected list in place of the empty string.
    if (word.empty()) {
      word = "w";
      word += static_cast<char>('a' + i);
    }
    entries.push_back({word, value});
    // Two fields are expected for each entry, word first, in the order the reader returns them.
    // Both carry the mended form, since the value stands once in each place.
    expected.push_back(cases[i].read_back.empty() ? word : cases[i].read_back);
    expected.push_back(cases[i].read_back);
  }
  ScratchDirectory dir;
  const WriteResult written = write_dictionary_file(dir.file("awkward.dic"), entries, false);
  EXPECT_EQ(written.entries, cases.size());
  EXPECT_EQ(fields_of(dir.file("awkward.dic")), expected);
  // The checker must find nothing to complain of either, so whatever mending lets through is also
  // acceptable to the tool that examines finished dictionaries.
  EXPECT_EQ(run_tool_with({"check", dir.file("awkward.dic")}).status, 0);
}

// Pins the choice between bare and quoted text. A comma or a blank at either end calls for quotes,
// because the reader would otherwise split or trim the value; a quote in the middle of a bare
// value does not.
TEST(ImportTest, ValuesAreQuotedOnlyWhenTheReaderWouldChangeThem) {
  EXPECT_EQ(field_text("plain"), "plain");
  EXPECT_EQ(field_text("say \"hi\""), "say \"hi\"");
  EXPECT_EQ(field_text("a,b"), "\"a,b\"");
  EXPECT_EQ(field_text(" x"), "\" x\"");
  EXPECT_EQ(field_text("x "), "\"x \"");
  // Unlike the trailing blank just above, a trailing tab survives reading unquoted, so it is
  // written bare. The two must not be treated as one class of white space.
  EXPECT_EQ(field_text("x\t"), "x\t");
  EXPECT_EQ(dictionary_text({{"cat", "kat"}, {"a", "b, c"}}), "cat,kat\r\na,\"b, c\"\r\n");
}

TEST(ImportTest, TransliterationIsCountedInTheReport) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv",
                                "b\xC4\xB3 \xE2\x80\x90\tby\r\nca\xC3\xA9\t\xC9\x99\xC9\x99\r\n"
                                "\xC4\xB3s\tice \xE2\x80\x9C" "cream\xE2\x80\x9D\r\n");
  const ToolRun run = run_tool_with({"import", source, dir.file("out.dic")});
  EXPECT_EQ(run.status, 0) << run.err;
  // One source character may become two in the output, as the ligature becoming "ij" shows, so
  // lengths can grow. The curly quotes become plain double quotes that stay as they are, since
  // they stand inside an unquoted value.
  EXPECT_EQ(fields_of(dir.file("out.dic")),
            (std::vector<std::string>{"bij -", "by", "ca\x82", "??", "ijs", "ice \"cream\""}));
  // The total counts characters, not kinds: 2 ligatures, 1 hyphen and 2 curly quotes make 5.
  // Characters lost to '?' are totalled in a line of their own, because there the text itself is
  // gone.
  EXPECT_NE(run.out.find("5 characters the PC character set lacks written the nearest plain way: "
                         "U+0133 (\u0133) as ij 2, U+2010 (\u2010) as - 1, U+201C (\u201c) as \" "
                         "1, U+201D (\u201d) as \" 1\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2 characters with no PC equivalent written as '?': U+0259 (\u0259) 2\n"),
            std::string::npos)
      << run.out;
}

TEST(ImportTest, WordsAndMeaningsLostToQuestionMarksAreWarnedOf) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv",
                                "\u0434\u043E\u043C\thouse\n"
                                "cat\t\u043A\u043E\u0442, \u043A\u043E\u0448\u043A\u0430\n"
                                "\u0434\u202E\u043E\u043C\thome\n"  // the override is never shown
                                "what??\twat??\n"        // question marks of the source's own
                                "tofu \u8C46\u8150\ttofu\n"  // a few letters lost, not most
                                "\u043A\u043E\u0442\tcat\n");
  // In the PC's own page (left to itself, import would write this in page 866).
  const ToolRun run =
      run_tool_with({"import", "--code-page", "437", source, dir.file("out.dic")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("lexideck-dict import: warning: 3 words written mostly as '?', the PC "
                         "character set lacking their letters (the first from line 1): "
                         "\"\u0434\u043E\u043C\" as \"???\", \"\u0434\uFFFD\u043E\u043C\" as "
                         "\"????\", \"\u043A\u043E\u0442\" as \"???\"\n"
                         "lexideck-dict import: warning: 1 meaning written mostly as '?', the PC "
                         "character set lacking their letters (the first from line 2): "
                         "\"\u043A\u043E\u0442, \u043A\u043E\u0448\u043A\u0430\" as \"???, ?????\"\n"),
            std::string::npos)
      << run.err;
  const ToolRun check = run_tool_with({"check", dir.file("out.dic")});
  // Where import only warns, the checker fails. Its 4 problems match the three words and the one
  // meaning warned of above.
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("checked 1 file: 4 problems"), std::string::npos) << check.out;
}

TEST(ImportTest, SortReverseAndMending) {
  ScratchDirectory dir;
  // In a tab-separated source a double quote is plain text, so the meaning reaches the import as
  // "kat", poes with its quotes. The comma then forces quoting on output, which is why the inner
  // quotes must become single ones.
  const auto source = dir.write("words.tsv", "house\thuis\r\ncat\t\"kat\", poes\r\nhous\thut\r\n");
  const ToolRun sorted = run_tool_with({"import", "--sort", source, dir.file("sorted.dic")});
  EXPECT_EQ(sorted.status, 0) << sorted.err;
  // "hous" sorts directly before "house", the shorter word ahead of the longer one that begins
  // with it. That order keeps the shorter word within reach of a lookup.
  EXPECT_EQ(fields_of(dir.file("sorted.dic")),
            (std::vector<std::string>{"cat", "'kat', poes", "hous", "hut", "house", "huis"}));
  EXPECT_NE(sorted.out.find("1 entry holding a double quote the format cannot carry there, now a "
                            "single quote"),
            std::string::npos)
      << sorted.out;

  // A word whose double quotes become single ones is sorted as it is written: 'D before 'Z.
  const auto quoted = dir.write("quoted.csv", "'Der Film',x\r\n\"\"\"Zoo\"\"\",y\r\n");
  // Mending has to come before sorting. A double quote is 0x22 and a single one 0x27, so by its
  // source bytes "Zoo" would stand first, yet as written both words begin with 0x27 and the D
  // decides. --no-label keeps the meanings bare for the comparison.
  const ToolRun requoted =
      run_tool_with({"import", "--sort", "--merge", "--no-label", quoted, dir.file("quoted.dic")});
  EXPECT_EQ(requoted.status, 0) << requoted.err;
  EXPECT_EQ(fields_of(dir.file("quoted.dic")),
            (std::vector<std::string>{"'Der Film'", "x", "'Zoo'", "y"}));

  // Without --sort the source order stays, with "house" ahead of "hous". A lookup accepts the
  // beginning of a word, so "hous" typed in stops at "house" and the later entry is out of reach.
  // The report names it by file, line and column: third line, first column.
  const ToolRun kept = run_tool_with({"import", source, dir.file("kept.dic")});
  EXPECT_NE(kept.out.find("1 entry can never be shown"), std::string::npos) << kept.out;
  EXPECT_NE(kept.out.find("kept.dic:3:1: \"hous\" can never be shown"), std::string::npos);

  // Reversing splits a meaning at its commas and makes an entry of each part, so the one "cat" row
  // yields both "kat" and "poes". The quotes round "kat" are dropped on the way. The option is
  // given here in its --from=tsv form, elsewhere as two arguments.
  const ToolRun reversed =
      run_tool_with({"import", "--reverse", "--from=tsv", source, dir.file("reversed.dic")});
  EXPECT_EQ(reversed.status, 0) << reversed.err;
  EXPECT_EQ(fields_of(dir.file("reversed.dic")),
            (std::vector<std::string>{"huis", "house", "kat", "cat", "poes", "cat", "hut", "hous"}));
}

TEST(ImportTest, NeverOverwritesWithoutForce) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv", "cat\tkat\n");
  dir.write("out.dic", "precious\r\n");
  const ToolRun refused = run_tool_with({"import", source, dir.file("out.dic")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("exists; --force replaces it"), std::string::npos);
  // A refusal must leave the old file byte for byte as it was, not emptied or partly replaced.
  EXPECT_EQ(dir.read("out.dic"), "precious\r\n");

  const ToolRun forced = run_tool_with({"import", "--force", source, dir.file("out.dic")});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(dir.read("out.dic"), "cat,kat\r\n");
  // After a forced replacement the directory holds just the source and the output, so no backup or
  // temporary file remains.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.dic", "words.tsv"}));
}

TEST(ImportTest, CommandLineMistakes) {
  ScratchDirectory dir;
  // The .txt ending says nothing about the format, which is what the first case needs; the other
  // cases name the format themselves wherever they must get further than that.
  const auto source = dir.write("words.txt", "cat\tkat\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // The status tells two kinds of failure apart: 2 for a command line that makes no sense in
  // itself, 1 for one that is well formed but fails on the files it names. Columns count from 1,
  // hence the refusal of "0,1", and a single column is refused because an entry needs both a word
  // and a meaning.
  const std::vector<Case> cases = {
      {{"import", source, dir.file("o.dic")}, 2, "cannot tell the format"},
      {{"import", "--from", "xml", source, dir.file("o.dic")}, 2, "--from takes tsv, csv, dictd or stardict"},
      {{"import", "--columns", "0,1", "--from", "tsv", source, dir.file("o.dic")}, 2, "--columns"},
      {{"import", "--columns", "2", "--from", "tsv", source, dir.file("o.dic")}, 2, "--columns"},
      {{"import", "--from", "dictd", "--columns", "1,2", source, dir.file("o.dic")}, 2,
       "--columns and --header are for tsv and csv"},
      {{"import", source}, 2, "SOURCE and OUTPUT"},
      {{"import", "--frob", source, dir.file("o.dic")}, 2, "unknown option"},
      {{"import", "--from", "tsv", dir.file("missing.tsv"), dir.file("o.dic")}, 1,
       "No such file or directory; nothing was written"},
      {{"import", "--from", "tsv", source, dir.file("no/such/dir/o.dic")}, 1,
       "cannot write " + dir.file("no/such/dir/o.dic") +
           ": No such file or directory; nothing was written"},
      {{"import", "--from", "csv", dir.write("empty.csv", ""), dir.file("o.dic")}, 1,
       "no entries to write"},
  };
  for (const Case& c : cases) {
    const ToolRun run = run_tool_with(c.args);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // One look after the loop is enough, because the cases that name o.dic all share this directory:
  // a file written by an earlier one would still be here.
  EXPECT_FALSE(dir.exists("o.dic"));
}

// Eight index entries of which five should come through: the two whose keys start with
// "00database" describe the database, and "book" has no definition. The others each test one thing
// about turning a dictd text into a word and a meaning.
DictdDatabase small_database() {
  DictdDatabase db;
  db.add("00databaseinfo", "This is a small test database\n");
  db.add("00databaseshort", "Test\n");
  db.add("cat", "cat /k\xC3\xA6t/\nkat, poes\n");
  // The definition's lines are folded into one, so the numbered senses end up as "1. huis 2.
  // woning".
  db.add("house", "house /ha\xCA\x8As/\n1. huis\n2. woning\n");
  db.add("book", "book /b\xCA\x8Ak/\n\n");  // a headword and nothing more
  // The index key lacks the apostrophe. The word has to be taken from the headword line of the
  // text, which has it.
  db.add("other peoples", "other people's /\xCA\x8C\xC3\xB0\xC9\x99r/\nandermans\n");
  // The hyphen here is U+2010, so the headword must be matched to the key "hairdo" despite a
  // character the key does not have. The "e" is written \x65 because as a plain letter it would be
  // read as another digit of the \x88 escape.
  db.add("hairdo", "hair\xE2\x80\x90" "do /h\xCB\x88\x65\xC9\x99/\nkapsel\n");
  db.add("apple", "  an apple a day\n  keeps the doctor away\n");  // no headword line
  return db;
}

TEST(ImportTest, DictdDatabases) {
  // The pronunciation of "cat" stays, in front of the meaning, since the PC set has its one
  // special letter as 0x91. Those of "house", "other people's" and "hair-do" hold letters it lacks
  // and are left out.
  const std::vector<std::string> expected = {
      "cat",   "/k\x91t/ kat, poes",  "house",   "1. huis 2. woning", "other people's", "andermans",
      "hair-do", "kapsel",      "apple",   "an apple a day keeps the doctor away"};
  struct Case {
    std::string source;  // the name given, inside the scratch directory
    bool compressed;
  };
  // A database is a pair of files, and naming the index, the text or just their common stem must
  // lead to the same result, with the text compressed or plain.
  for (const Case& c : {Case{"db", true}, Case{"db.index", true}, Case{"db.dict.dz", true},
                        Case{"db", false}, Case{"db.dict", false}}) {
    SCOPED_TRACE(c.source);
    ScratchDirectory dir;
    small_database().write(dir, "db", c.compressed);
    const ToolRun run = run_tool_with({"import", "--from", "dictd", dir.file(c.source),
                                       dir.file("out.dic")});
    // Asserted, not merely expected: without an output file the comparisons below would have
    // nothing to read. A failure ends the whole test, and the trace above tells which name it was.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fields_of(dir.file("out.dic")), expected);
    EXPECT_NE(run.out.find("left out 2 entries of information about the database"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("left out 1 headword with no definition"), std::string::npos);
    EXPECT_NE(run.out.find("U+2010 (\u2010) as - 1"), std::string::npos);
  }
}

// No --from is given here. The .index ending is enough to tell the format, and so is a bare stem
// whose files lie beside it; comparing the two outputs shows that both ways read the same
// database.
TEST(ImportTest, DictdFormatFollowsFromTheName) {
  ScratchDirectory dir;
  small_database().write(dir, "db", true);
  EXPECT_EQ(run_tool_with({"import", dir.file("db.index"), dir.file("a.dic")}).status, 0);
  EXPECT_EQ(run_tool_with({"import", dir.file("db"), dir.file("b.dic")}).status, 0);
  EXPECT_EQ(dir.read("a.dic"), dir.read("b.dic"));
}

TEST(ImportTest, BrokenDictdDatabases) {
  struct Case {
    std::string name;
    std::string index;
    std::string message;
  };
  // Index lines hold key, offset and length parted by tabs, the numbers in base 64 with A as 0 and
  // B as 1. The first case has blanks for tabs, the second a character outside the alphabet. The
  // third asks for 1 x 64 x 64 x 64 = 262144 bytes of a text that has 8.
  const std::vector<Case> cases = {
      {"no tabs", "cat A B\n", "db.index:1: not a dictd index line"},
      {"bad number", "cat\tA\t!\n", "db.index:1: bad offset or length"},
      {"past the end", "cat\tA\tBAAA\n", "db.index:1: points past the end of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    dir.write("db.index", c.index);
    dir.write("db.dict", "cat\nkat\n");
    const ToolRun run = run_tool_with({"import", dir.file("db.index"), dir.file("out.dic")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(dir.exists("out.dic"));
  }
  // A fresh directory, so that no db.dict from the cases above lies beside the index and the
  // missing text is what makes the run fail.
  ScratchDirectory dir;
  dir.write("db.index", "cat\tA\tB\n");
  const ToolRun no_text = run_tool_with({"import", dir.file("db.index"), dir.file("out.dic")});
  EXPECT_EQ(no_text.status, 1);
  EXPECT_NE(no_text.err.find("no dictd text beside"), std::string::npos) << no_text.err;
  // The explicit length is needed because of the zero byte, at which the string would otherwise
  // end after three characters. Twelve is 4 header bytes, 7 of "garbage" and the literal's own
  // closing zero. The start looks like gzip, so the failure comes from unpacking, not from the
  // file's kind.
  dir.write("broken.dict.dz", std::string("\x1f\x8b\x08\x00garbage", 12));
  dir.write("broken.index", "cat\tA\tB\n");
  const ToolRun broken = run_tool_with({"import", dir.file("broken.index"), dir.file("out.dic")});
  EXPECT_EQ(broken.status, 1);
  EXPECT_FALSE(dir.exists("out.dic"));
}

// The first line of a dictd definition, in each shape FreeDict and dictfmt write it.
TEST(ImportTest, HeadwordLines) {
  // The headword is the key from the index, and the definition the raw text it points to. The last
  // three are what must come out: the word in its proper spelling, the note with tags and any
  // pronunciation kept, and the meaning folded to one line.
  struct Case {
    std::string headword, definition, word, note, meaning;
  };
  // A pronunciation is kept or dropped whole, never respelled: /pari/ stays, while one with an oe
  // ligature goes, as its plain spelling would mislead. Dropping must leave no litter: in the
  // "abide" case the variants lose their pronunciations and empty tags, and "(abided, abode) <v>"
  // remains. Without a recognisable headword line the key serves as the word and nothing of the
  // text is lost.
  const std::vector<Case> cases = {
      // word /ipa/: a pronunciation the PC cannot write is left out
      {"haus", "Haus /h\u02C8a\u028As/\nhouse\n", "Haus", "", "house"},
      // word /ipa/ <tags>
      {"haus", "Haus /h\u02C8a\u028As/ <neut, n, sg>\nhouse <n>\n  \"ein Haus\" - a house\n",
       "Haus", "<neut, n, sg>", "house <n> \"ein Haus\" - a house"},
      // word /a/ (variant /b/) <tags>
      {"abide",
       "abide /\u0250b\u02C8a\u026Ad/ (abided /\u0250b\u02C8a\u026Ad\u026Ad/ <>, abode "
       "/\u0250b\u02C8\u0259\u028Ad/ <>) <v>\nbleiben\n",
       "abide", "(abided, abode) <v>", "bleiben"},
      // a pronunciation the PC can write stays; one its plain spelling would change goes
      {"paris", "Paris /pari/ <n>\nParis\n", "Paris", "/pari/ <n>", "Paris"},
      {"leur", "leur /l\u0153r/ <pron>\ntheir\n", "leur", "<pron>", "their"},  // not /loer/
      {"the", "the /\u00F0a/\nde\n", "the", "", "de"},                        // not /da/
      {"ete", "\u00E9t\u00E9 /e\u0301te/\nsummer\n", "\u00E9t\u00E9", "/e\u0301te/", "summer"},
      // only tags
      {"paris", "Paris <n>\nParis\n", "Paris", "<n>", "Paris"},
      // the word alone
      {"wort", "Wort\nword\n", "Wort", "", "word"},
      // several words, and a slash inside the word
      {"an der zahl sein", "\u2026 an der Zahl sein /an d\u025B\u027E ts\u02C8\u0251\u02D0l/ <v>\nto number\n",
       "\u2026 an der Zahl sein", "<v>", "to number"},
      {"und fertig ist die laubeder lack",
       "\u2026 und fertig ist die Laube/der Lack /\u028Ant f\u02C8\u025B\u027Et\u026A\u00E7/\n"
       "and Bob's your uncle\n",
       "\u2026 und fertig ist die Laube/der Lack", "", "and Bob's your uncle"},
      {"and or", "and/or /\u00E6nd/\nen/of\n", "and/or", "/\u00E6nd/", "en/of"},
      // a pronunciation inside the text goes too; slashes that are no pronunciation stay
      {"daw", "DAW <abbr>\n[med.] Dispense as written DAW, /d\u02CCi\u02D0/ Note: x\n", "DAW",
       "<abbr>", "[med.] Dispense as written DAW, Note: x"},
      {"or", "or\n a / b / c\n", "or", "", "a / b / c"},
      // no headword line: the index key is the word and the whole text the meaning
      {"x", "something else entirely\nmore\n", "x", "", "something else entirely more"},
      {"afghaan", "Afghaan /\u0251fxhan/\nAfghan\n", "Afghaan", "", "Afghan"},
      {"either or", "either ... or /a/\n\n", "either ... or", "", ""},  // no definition
      {"cat", "cat\n  kat  \n\n  poes\n", "cat", "", "kat poes"},
      // pronunciations between doubled slashes, as the WikDict databases write them
      {"ane", "ane //e\u026An// <suffix>\nan\n", "ane", "<suffix>", "an"},
      {"ing", "ing //in// //i\u014B// //\u0259n// <suffix>\nendelse\n", "ing", "//in// <suffix>",
       "endelse"},
      {"1st", "1st //f\u025C\u02D0st// //f\u025Dst//\nf\u00F8rste\n", "1st", "", "f\u00F8rste"},
      {"bressanone", "Bressanone //bressa\u02C8none/ <n>\nBrixen\n", "Bressanone", "<n>",
       "Brixen"},  // one of the closing slashes lost
      {"ab", "a//b //x\ny\n", "ab", "", "a//b //x y"},  // no headword line: no pronunciation ends
      // slashes a database got wrong: the pronunciation still stays out of the word
      {"gand", "Gand //\u0261\u0251\u0303/// <pn>\nGent\n", "Gand", "<pn>", "Gent"},
      {"maddalena", "Maddalena / /madda\u02C8lena// <pn>\nx\n", "Maddalena", "<pn>", "x"},
      {"florida", "Florida //flo\u02C8rida/  / //\u02C8fl\u0254rida/ / <pn>\nx\n", "Florida",
       "<pn>", "x"},
      {"archetto", "archetto //arketto/ / <n>\nx\n", "archetto", "/arketto/ <n>", "x"},
      {"ardimentoso", "ardimentoso //ardim\u025B\u0303'toso/// //ardim\u025B\u0303'tozo// <adj>\nx\n",
       "ardimentoso", "<adj>", "x"},
      {"bosco", "bosco //bosko/, /\"bOsko/ <n>\nx\n", "bosco", "/bosko/ /\"bOsko/ <n>", "x"},
      {"gand", "Gand //gan///\nx\n", "Gand", "/gan/", "x"},
      {"bosco", "bosco //\u02C8b\u0254sko/, /\"bOsko/ <n>\nx\n", "bosco", "/\"bOsko/ <n>", "x"},
      // variants, each with its own pronunciation and tags: the one the index names
      {"antuerpia",
       "Amberes /amb\u02C8e\u027Ees/, Antuerpia /antw\u02C8e\u027Epja/, Antu\u00E9rpia "
       "/antw\u02C8e\u027Epja/\nAntwerpen\n",
       "Antuerpia", "", "Antwerpen"},
      {"alemania occidental",
       "Alemania occidental /\u02CCalem\u02C8anja \u02CCok\u03B8i\u00F0ent\u02C8al/ <n, f>, "
       "Alemania del Oeste /\u02CCalem\u02C8anja \u00F0el o\u02C8este/ <n, f>\nWestdeutschland\n",
       "Alemania occidental", "<n, f>", "Westdeutschland"},
      {"rdsi", "RDSI /erese/ <n, f>, Red Digital /red/ <n, f>\nISDN\n", "RDSI", "/erese/ <n, f>",
       "ISDN"},
      {"red digital", "RDSI /erese/ <n, f>, Red Digital /red/ <n, f>\nISDN\n", "Red Digital",
       "/red/ <n, f>", "ISDN"},
      {"guaso", " [Am. Mer.]  guaso /\u0261w\u02C8aso/ <n, m>,  [Chile] huaso /w\u02C8aso/ <n, m>\n"
       "Bauer\n", "[Am. Mer.]  guaso", "<n, m>", "Bauer"},  // none named: the first
      // commas that part no variants: between words, inside parentheses
      {"anfibio", "anfibio, anfibia /amfibjo/ /amfibja/ <adj>\namphibisch\n", "anfibio, anfibia",
       "/amfibjo/ /amfibja/ <adj>", "amphibisch"},
  };
  for (const Case& c : cases) {
    // Called directly, without files or a command line, so the results are still UTF-8: the
    // conversion to the PC set, seen in the whole-tool tests, has not happened yet, and an
    // ellipsis in a word is still one character.
    const DictdDefinition d = fold_dictd_definition(c.headword, c.definition);
    EXPECT_EQ(d.entry.word, c.word) << c.definition;
    EXPECT_EQ(d.entry.note, c.note) << c.definition;
    EXPECT_EQ(d.entry.meaning, c.meaning) << c.definition;
  }
  // With the third argument true, the same line keeps a pronunciation the PC set cannot write and
  // counts none as left out. The call after it relies on the default, which drops the
  // pronunciation and counts 1.
  const DictdDefinition kept =
      fold_dictd_definition("haus", "Haus /h\u02C8a\u028As/ <neut>\nhouse\n", true);
  EXPECT_EQ(kept.entry.note, "/h\u02C8a\u028As/ <neut>");
  EXPECT_EQ(kept.pronunciations_left_out, 0u);
  EXPECT_EQ(fold_dictd_definition("haus", "Haus /h\u02C8a\u028As/ <neut>\nhouse\n")
                .pronunciations_left_out,
            1u);
}

// What a speaker of each language knows, on small databases shaped as Debian's FreeDict pairs are:
// headword lines with pronunciations and grammar tags, several entries per word, the index
// sorted by its lower-case keys and the text in another order.
struct Lookup {
  // What is typed, which need not be a whole word: "Hausa" is meant to find "Hausarbeit".
  std::string word;
  // The expected texts end in a line feed, so although only the beginning is compared, the first
  // line of the answer is fixed to its end.
  std::string meaning_begins;  // the meaning found begins with this
};

// Built to go wrong if entries are taken as they come. The special sense of "Haus" stands before
// the general one, the sentence beginning with "Hunde" stands before the word itself, and the two
// entries for "Hund" are not next to each other.
DictdDatabase german_english() {
  DictdDatabase db;
  db.add("00-database-info", "German - English test dictionary\n");
  db.add("haus", "Haus /h\u02C8a\u028As/ <neut, n, sg>\n [adm.] establishment <n>, institution <n>\n");
  db.add("haus", "Haus /h\u02C8a\u028As/ <neut, n, sg>\nhouse <n>\n      \"ein Haus bauen\"  - build a house\n");
  // Shares the key "haus" with the noun, but its headword ends in an ellipsis. It has to remain an
  // entry of its own, found as "Haus...", and must not be merged into the noun's senses.
  db.add("haus", "Haus\u2026 /h\u02C8a\u028As/ <adj>\ndomestic <adj>\n");
  db.add("hausarbeit", "Hausarbeit /h\u02C8a\u028As\u0294a\u027Eba\u026At/ <fem, n, sg>\nhousework <n>\n");
  db.add("hund", "Hund /h\u02C8\u028Ant/ <masc, n, sg>\ndog <n>\n");
  db.add("hunde lieben es herumzutollen",
         "Hunde lieben es, herumzutollen. /h\u02C8\u028And\u0259 l\u02C8i\u02D0b\u0259n/\n"
         "Dogs love a good romp.\n");
  db.add("hunde", "Hunde /h\u02C8\u028And\u0259/ <pl>\ndogs <n>\n");
  db.add("hund", "Hund /h\u02C8\u028Ant/ <masc, n, sg>\n [min.] mine car <n>\n");
  db.add("bleiben", "bleiben /bl\u02C8a\u026Ab\u0259n/ (blieb /bl\u02C8i\u02D0p/, geblieben "
                    "/\u0261\u0259bl\u02C8i\u02D0b\u0259n/) <v>\nto stay\n");
  db.add("wort", "Wort\nword\n");
  return db;
}

// The adjective and the noun for "French" differ only in their capital and share one index key, so
// the test can tell whether merging and lookup respect case. Of the pronunciations only /ete/ can
// be written in the PC set.
DictdDatabase french_english() {
  DictdDatabase db;
  db.add("00-database-short", "French-English test dictionary\n");
  db.add("fran\u00E7ais", "fran\u00E7ais /f\u0280\u0251\u0303s\u025B/ <adj>\nFrench, French language\n");
  db.add("fran\u00E7ais", "Fran\u00E7ais /f\u0280\u0251\u0303s\u025B/ <n>\nFrenchman\n");
  db.add("france", "France /f\u0280\u0251\u0303s/ <n, fem>\nFrance\n");
  db.add("maison", "maison /m\u025Bz\u0254\u0303/ <n, fem>\nhouse\n");
  db.add("paris", "Paris /pa\u0280i/ <n>\nParis\n");
  db.add("\u00E9t\u00E9", "\u00E9t\u00E9 /ete/ <n, masc>\nsummer\n");
  return db;
}

TEST(ImportTest, SpeakersFindTheirWords) {
  struct Pair {
    DictdDatabase database;
    std::vector<Lookup> lookups;
  };
  // Every expected meaning opens with the full word in parentheses, which tells the reader what
  // was found when only a beginning was typed. For "Haus" the general sense comes first, the
  // [adm.] one after a semicolon, and the example after a bar, led by the translation it belongs
  // to.
  const std::vector<Pair> pairs = {
      {german_english(),
       // Each meaning names its entry, the general sense goes before the one with a domain tag,
       // and examples after the translations.
       {{"Haus", "(Haus) <neut, n, sg> house <n>; [adm.] establishment <n>, institution <n> | "
                 "house: 'ein Haus bauen'  - build a house\n"},
        {"Hund", "(Hund) <masc, n, sg> dog <n>; [min.] mine car <n>\n"},
        {"Hunde", "(Hunde) <pl> dogs <n>\n"},
        {"Hunde lieben", "(Hunde lieben es, herumzutollen.) Dogs love a good romp.\n"},
        {"Hausa", "(Hausarbeit) <fem, n, sg> housework <n>\n"},
        {"Haus...", "(Haus...) <adj> domestic <adj>\n"},
        {"bleiben", "(bleiben) (blieb, geblieben) <v> to stay\n"},
        {"Wort", "(Wort) word\n"}}},
      {french_english(),
       {{"Paris", "(Paris) <n> Paris\n"},
        {"Fran\u00E7ais", "(Fran\u00E7ais) <n> Frenchman\n"},
        {"fran\u00E7ais", "(fran\u00E7ais) <adj> French, French language\n"},
        {"France", "(France) <n, fem> France\n"},
        {"\u00E9t\u00E9", "(\u00E9t\u00E9) /ete/ <n, masc> summer\n"}}},
  };
  for (const Pair& pair : pairs) {
    ScratchDirectory dir;
    pair.database.write(dir, "db", true);
    const ToolRun run =
        run_tool_with({"import", "--sort", "--merge", dir.file("db.index"), dir.file("out.dic")});
    ASSERT_EQ(run.status, 0) << run.err;
    // Sorting and merging together must leave no entry hidden behind another, so this note, which
    // an unsorted file can earn, may not appear.
    EXPECT_EQ(run.out.find("can never be shown"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("pronunciations the PC character set cannot write"), std::string::npos)
        << run.out;
    for (const Lookup& lookup : pair.lookups) {
      const ToolRun found = run_tool_with({"lookup", dir.file("out.dic"), lookup.word});
      EXPECT_EQ(found.status, 0) << lookup.word;
      EXPECT_TRUE(found.out.starts_with(lookup.meaning_begins))
          << lookup.word << " finds " << found.out;
    }
    EXPECT_EQ(run_tool_with({"check", dir.file("out.dic")}).status, 0);
  }
}

TEST(ImportTest, MergingKeepsEverySense) {
  ScratchDirectory dir;
  // Seven rows: "bank" three times, once as an exact repeat, and two phrases that are the same for
  // their first 29 characters, which merging treats as one word. "banker" only begins with "bank"
  // and must stay apart.
  const auto source = dir.write(
      "words.tsv",
      "bank\tbench\nriver\trivier\nbank\tbank (money)\nbank\tbench\nbanker\tbankier\n"
      "a long phrase that runs past twenty-nine letters\tone\n"
      "a long phrase that runs past twenty-nine characters\ttwo\n");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> fields;
  };
  // Merged entries keep the place of their first row unless sorted. Where the full words differ,
  // the sense that belongs to the other word is led by that word, so nothing is put under the
  // wrong phrase. Sorting puts "characters" before "letters", which is why the entry's own word
  // changes between the cases.
  const std::vector<Case> cases = {
      {{"--merge"},
       {"bank", "bench; bank (money)", "river", "rivier", "banker", "bankier",
        "a long phrase that runs past twenty-nine letters",
        "one; a long phrase that runs past twenty-nine characters: two"}},
      {{"--merge=numbered"},
       {"bank", "1. bench 2. bank (money)", "river", "rivier", "banker", "bankier",
        "a long phrase that runs past twenty-nine letters",
        "1. one 2. a long phrase that runs past twenty-nine characters: two"}},
      {{"--sort", "--merge"},
       {"a long phrase that runs past twenty-nine characters",
        "(a long phrase that runs past...) a long phrase that runs past twenty-nine letters: "
        "one; two",
        "bank", "(bank) bench; bank (money)", "banker", "(banker) bankier", "river",
        "(river) rivier"}},
      // What the source says, as it says it.
      {{"--sort", "--merge", "--whole-meanings", "--source-order", "--no-label"},
       {"a long phrase that runs past twenty-nine characters",
        "a long phrase that runs past twenty-nine letters: one; two", "bank",
        "bench; bank (money)", "banker", "bankier", "river", "rivier"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(source);
    args.push_back(dir.file("out.dic"));
    // The cases share one directory and one output name, so every run after the first has to
    // replace the file. Standing last, the option also shows that options are accepted after the
    // file names.
    args.push_back("--force");
    const ToolRun run = run_tool_with(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fields_of(dir.file("out.dic")), c.fields) << c.options.back();
    // The counts are the same under all the options: three "bank" rows and two phrases make 5
    // entries that become 2, and the repeated "bench" is the 1 left out.
    EXPECT_NE(run.out.find("merged 5 entries into 2 entries"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("left out 1 entry that repeat"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("can never be shown"), std::string::npos) << run.out;
  }
}

TEST(ImportTest, AMergedMeaningTooLongIsCutAtASense) {
  ScratchDirectory dir;
  // Each sense is 10001 characters with its leading letter. Three of them with two "; " separators
  // come to 30007, within the limit of 32767; a fourth would bring it to 40010.
  const std::string sense(10000, 'x');
  std::string text;
  // The differing first letter is what keeps these four senses: four identical ones would be
  // dropped as repeats and the meaning would never grow too long.
  for (char c : std::string("abcd")) text += "word\t" + std::string(1, c) + sense + "\n";
  const auto source = dir.write("words.tsv", text);
  const ToolRun run = run_tool_with({"import", "--merge", source, dir.file("out.dic")});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto fields = fields_of(dir.file("out.dic"));
  // The count is asserted because fields[1] is read next, and indexing past the end of a vector is
  // undefined.
  ASSERT_EQ(fields.size(), 2u);
  // Three senses fit (30004 characters), the fourth is left out whole.
  EXPECT_EQ(fields[1], "a" + sense + "; b" + sense + "; c" + sense);
  EXPECT_NE(run.out.find("1 merged meaning cut at a sense to fit 32767 characters (1 sense left "
                         "out)"),
            std::string::npos)
      << run.out;
}

TEST(ImportTest, ColumnsByHeaderName) {
  ScratchDirectory dir;
  const auto csv = dir.write("words.csv", "id,English,Dutch\r\n1,cat,kat\r\n2,house,huis\r\n");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> fields;
  };
  // With --header the first row is not data, and a column given by name implies it. Names and
  // numbers can be mixed, and without --columns the first two columns are taken, here the id and
  // the English word.
  const std::vector<Case> cases = {
      {{"--header", "--columns", "2,3"}, {"cat", "kat", "house", "huis"}},
      {{"--columns", "Dutch,English"}, {"kat", "cat", "huis", "house"}},  // names: a header
      {{"--header", "--columns=English,3"}, {"cat", "kat", "house", "huis"}},
      {{"--header"}, {"1", "cat", "2", "house"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"import", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(csv);
    args.push_back(dir.file("out.dic"));
    const ToolRun run = run_tool_with(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fields_of(dir.file("out.dic")), c.fields) << c.options.back();
  }
  // The command line is well formed and the name can only be checked against the file, so the
  // status is 1, not 2. The message lists the columns there are, so that the right name can be
  // picked from it.
  const ToolRun missing =
      run_tool_with({"import", "--columns", "English,French", csv, dir.file("none.dic")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("words.csv:1: no column named 'French' in the header (its columns: "
                             "'id', 'English', 'Dutch')"),
            std::string::npos)
      << missing.err;
  EXPECT_FALSE(dir.exists("none.dic"));
}

TEST(ImportTest, SourcesInOtherEncodings) {
  struct Case {
    std::string encoding;
    std::string bytes;  // "caf\u00E9" and a quote in the source's encoding
  };
  // The same accented letter and angle quotes in each encoding's own bytes. They must end up as
  // the PC set's 0x82, 0xAE and 0xAF, which for cp437 are the bytes it started with. The cp1252
  // case uses 0x96 instead, a code that encoding gives to the en dash, and expects a plain hyphen.
  const std::vector<Case> cases = {
      {"latin-1", "caf\xE9\t\xAB" "x\xBB\n"},
      {"cp1252", "caf\xE9\t\x96x\x96\n"},  // en dashes
      {"cp437", "caf\x82\t\xAEx\xAF\n"},
      {"utf-8", "caf\xC3\xA9\t\xC2\xABx\xC2\xBB\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    const auto source = dir.write("words.tsv", c.bytes);
    const ToolRun run =
        run_tool_with({"import", "--encoding", c.encoding, source, dir.file("out.dic")});
    ASSERT_EQ(run.status, 0) << c.encoding << run.err;
    const auto fields = fields_of(dir.file("out.dic"));
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0], "caf\x82") << c.encoding;
    EXPECT_EQ(fields[1], c.encoding == "cp1252" ? "-x-" : "\xAEx\xAF") << c.encoding;
  }
}

TEST(ImportTest, TextThatIsNotUtf8NamesTheLineOfTheFirstBadByte) {
  ScratchDirectory dir;
  // Without --encoding the source is taken as UTF-8. There 0xE9 opens a three-byte sequence, and
  // the tab after it cannot continue one. Two good lines come first, so the message has to give
  // the line of the bad byte, 3, and not just the file.
  const auto source = dir.write("words.tsv", "cat\tkat\nhouse\thuis\ncaf\xE9\tcaf\xE9\n");
  const ToolRun run = run_tool_with({"import", source, dir.file("out.dic")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("words.tsv:3: byte 0xE9 is not UTF-8; if the file is in another "
                         "encoding, say which: --encoding latin-1, cp1252 or cp437; nothing was "
                         "written"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.names(), std::vector<std::string>{"words.tsv"});
}

TEST(ImportTest, NeverWritesOverItsOwnSource) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv", "cat\tkat\n");
  // A hard link is the same file under an unrelated name, so comparing paths, even tidied ones,
  // would not recognise it as the source.
  ASSERT_EQ(::link(source.c_str(), dir.file("also.tsv").c_str()), 0);
  // Three ways to name the source as the output: its own path, the link, and a path with a
  // needless "/./". --force is given each time, so the refusal cannot come from the ordinary rule
  // about existing files.
  for (const std::string& output : {source, dir.file("also.tsv"), dir.path() + "/./words.tsv"}) {
    const ToolRun run = run_tool_with({"import", "--force", "--from", "tsv", source, output});
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_NE(run.err.find("is the source"), std::string::npos) << run.err;
    EXPECT_EQ(dir.read("words.tsv"), "cat\tkat\n");
  }
  DictdDatabase db;
  db.add("cat", "cat\nkat\n");
  db.write(dir, "db", false);
  // The source named is the index, but the output is the text file beside it. Both files of the
  // database count as the source, since the import reads both.
  const ToolRun dictd = run_tool_with({"import", "--force", "--from", "dictd", dir.file("db.index"),
                                       dir.file("db.dict")});
  EXPECT_EQ(dictd.status, 1);
  EXPECT_NE(dictd.err.find("is the source"), std::string::npos) << dictd.err;
}

}  // namespace
}  // namespace lexideck::tools
