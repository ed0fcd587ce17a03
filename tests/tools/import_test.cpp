// lexideck-dict import: TSV, CSV and dictd sources, values that must be quoted or mended, the
// read-back through the program's reader, and the file that is never left half written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "fieldfile/channel_table.hpp"
#include "failure.hpp"
#include "tool_test_support.hpp"
#include "tools/import/dictd.hpp"
#include "tools/import/sources.hpp"
#include "tools/import/writer.hpp"

namespace lexideck::tools {
namespace {

using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;

// Every field of a file, as the program reads it.
std::vector<std::string> fields_of(const std::string& path) {
  fieldfile::ChannelTable channels;
  channels.open_for_reading(path, 1);
  std::vector<std::string> fields;
  try {
    for (;;) fields.push_back(channels.read_field(1));
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), static_cast<int>(FailureNumber::kInputPastEndOfFile));
  }
  return fields;
}

TEST(ImportTest, TabSeparatedValues) {
  ScratchDirectory dir;
  const auto source =
      dir.write("words.tsv", "\xEF\xBB\xBF" "cat\tkat\r\nhouse\thuis, woning\n\nhour\tuur\textra\n"
                             "lonely\n");
  const ToolRun run = run_tool_with({"import", source, dir.file("out.dic")});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read("out.dic"), "cat,kat\r\nhouse,\"huis, woning\"\r\nhour,uur\r\n");
  EXPECT_NE(run.out.find("left out 1 row without column 2 (the first on line 5)"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("wrote " + dir.file("out.dic") + ": 3 entries, read back exactly"),
            std::string::npos);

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
    EXPECT_EQ(dir.names(), std::vector<std::string>{"words.csv"});  // no output, no leftovers
  }
}

TEST(ImportTest, AwkwardValuesReadBackExactlyOrAreMended) {
  struct Case {
    std::string value;
    std::string read_back;  // what the program reads: the value, or its mended form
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
    const Mending mending = make_representable(value);
    EXPECT_EQ(mending.quotes, cases[i].mended) << i;
    EXPECT_EQ(mending.truncated, cases[i].value.size() > 32767) << i;
    // The value once as a word, once as a meaning.
    std::string word = value;
    if (word.empty()) {
      word = "w";
      word += static_cast<char>('a' + i);
    }
    entries.push_back({word, value});
    expected.push_back(cases[i].read_back.empty() ? word : cases[i].read_back);
    expected.push_back(cases[i].read_back);
  }
  ScratchDirectory dir;
  const WriteResult written = write_dictionary_file(dir.file("awkward.dic"), entries, false);
  EXPECT_EQ(written.entries, cases.size());
  EXPECT_EQ(fields_of(dir.file("awkward.dic")), expected);
  EXPECT_EQ(run_tool_with({"check", dir.file("awkward.dic")}).status, 0);
}

TEST(ImportTest, ValuesAreQuotedOnlyWhenTheReaderWouldChangeThem) {
  EXPECT_EQ(field_text("plain"), "plain");
  EXPECT_EQ(field_text("say \"hi\""), "say \"hi\"");
  EXPECT_EQ(field_text("a,b"), "\"a,b\"");
  EXPECT_EQ(field_text(" x"), "\" x\"");
  EXPECT_EQ(field_text("x "), "\"x \"");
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
  EXPECT_EQ(fields_of(dir.file("out.dic")),
            (std::vector<std::string>{"bij -", "by", "ca\x82", "??", "ijs", "ice \"cream\""}));
  EXPECT_NE(run.out.find("5 characters the PC character set lacks written the nearest plain way: "
                         "U+0133 (\u0133) as ij 2, U+2010 (\u2010) as - 1, U+201C (\u201c) as \" "
                         "1, U+201D (\u201d) as \" 1\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("2 characters with no PC equivalent written as '?': U+0259 (\u0259) 2\n"),
            std::string::npos)
      << run.out;
}

TEST(ImportTest, SortReverseAndMending) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv", "house\thuis\r\ncat\t\"kat\", poes\r\nhous\thut\r\n");
  const ToolRun sorted = run_tool_with({"import", "--sort", source, dir.file("sorted.dic")});
  EXPECT_EQ(sorted.status, 0) << sorted.err;
  EXPECT_EQ(fields_of(dir.file("sorted.dic")),
            (std::vector<std::string>{"cat", "'kat', poes", "hous", "hut", "house", "huis"}));
  EXPECT_NE(sorted.out.find("1 entry holding a double quote the format cannot carry there, now a "
                            "single quote"),
            std::string::npos)
      << sorted.out;

  const ToolRun kept = run_tool_with({"import", source, dir.file("kept.dic")});
  EXPECT_NE(kept.out.find("1 entry can never be shown"), std::string::npos) << kept.out;
  EXPECT_NE(kept.out.find("kept.dic:3:1: \"hous\" can never be shown"), std::string::npos);

  const ToolRun reversed =
      run_tool_with({"import", "--reverse", "--from=tsv", source, dir.file("reversed.dic")});
  EXPECT_EQ(reversed.status, 0) << reversed.err;
  EXPECT_EQ(fields_of(dir.file("reversed.dic")),
            (std::vector<std::string>{"huis", "house", "'kat', poes", "cat", "hut", "hous"}));
}

TEST(ImportTest, NeverOverwritesWithoutForce) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv", "cat\tkat\n");
  dir.write("out.dic", "precious\r\n");
  const ToolRun refused = run_tool_with({"import", source, dir.file("out.dic")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("exists; --force replaces it"), std::string::npos);
  EXPECT_EQ(dir.read("out.dic"), "precious\r\n");

  const ToolRun forced = run_tool_with({"import", "--force", source, dir.file("out.dic")});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(dir.read("out.dic"), "cat,kat\r\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.dic", "words.tsv"}));
}

TEST(ImportTest, CommandLineMistakes) {
  ScratchDirectory dir;
  const auto source = dir.write("words.txt", "cat\tkat\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"import", source, dir.file("o.dic")}, 2, "cannot tell the format"},
      {{"import", "--from", "xml", source, dir.file("o.dic")}, 2, "--from takes tsv, csv or dictd"},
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
  EXPECT_FALSE(dir.exists("o.dic"));
}

// A dictd database the way dictfmt writes one: the text, and an index of headword, offset and
// length in base 64.
class DictdDatabase {
 public:
  void add(const std::string& headword, const std::string& definition) {
    index_ += headword + "\t" + base64(text_.size()) + "\t" + base64(definition.size()) + "\n";
    text_ += definition;
  }

  void write(const ScratchDirectory& dir, const std::string& stem, bool compressed) const {
    dir.write(stem + ".index", index_);
    if (!compressed) {
      dir.write(stem + ".dict", text_);
      return;
    }
    gzFile file = ::gzopen(dir.file(stem + ".dict.dz").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(::gzwrite(file, text_.data(), static_cast<unsigned>(text_.size())),
              static_cast<int>(text_.size()));
    ::gzclose(file);
  }

 private:
  static std::string base64(std::size_t n) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string digits;
    do {
      digits.insert(digits.begin(), kDigits[n % 64]);
      n /= 64;
    } while (n > 0);
    return digits;
  }

  std::string index_;
  std::string text_;
};

DictdDatabase small_database() {
  DictdDatabase db;
  db.add("00databaseinfo", "This is a small test database\n");
  db.add("00databaseshort", "Test\n");
  db.add("cat", "cat /k\xC3\xA6t/\nkat, poes\n");
  db.add("house", "house /ha\xCA\x8As/\n1. huis\n2. woning\n");
  db.add("book", "book /b\xCA\x8Ak/\n\n");  // a headword and nothing more
  db.add("other peoples", "other people's /\xCA\x8C\xC3\xB0\xC9\x99r/\nandermans\n");
  db.add("hairdo", "hair\xE2\x80\x90" "do /h\xCB\x88\x65\xC9\x99/\nkapsel\n");
  db.add("apple", "  an apple a day\n  keeps the doctor away\n");  // no headword line
  return db;
}

TEST(ImportTest, DictdDatabases) {
  const std::vector<std::string> expected = {
      "cat",   "/k\x91t/ kat, poes",  "house",   "1. huis 2. woning", "other people's", "andermans",
      "hair-do", "kapsel",      "apple",   "an apple a day keeps the doctor away"};
  struct Case {
    std::string source;  // the name given, inside the scratch directory
    bool compressed;
  };
  for (const Case& c : {Case{"db", true}, Case{"db.index", true}, Case{"db.dict.dz", true},
                        Case{"db", false}, Case{"db.dict", false}}) {
    SCOPED_TRACE(c.source);
    ScratchDirectory dir;
    small_database().write(dir, "db", c.compressed);
    const ToolRun run = run_tool_with({"import", "--from", "dictd", dir.file(c.source),
                                       dir.file("out.dic")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fields_of(dir.file("out.dic")), expected);
    EXPECT_NE(run.out.find("left out 2 entries of information about the database"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("left out 1 headword with no definition"), std::string::npos);
    EXPECT_NE(run.out.find("U+2010 (\u2010) as - 1"), std::string::npos);
  }
}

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
  ScratchDirectory dir;
  dir.write("db.index", "cat\tA\tB\n");
  const ToolRun no_text = run_tool_with({"import", dir.file("db.index"), dir.file("out.dic")});
  EXPECT_EQ(no_text.status, 1);
  EXPECT_NE(no_text.err.find("no dictd text beside"), std::string::npos) << no_text.err;
  dir.write("broken.dict.dz", std::string("\x1f\x8b\x08\x00garbage", 12));
  dir.write("broken.index", "cat\tA\tB\n");
  const ToolRun broken = run_tool_with({"import", dir.file("broken.index"), dir.file("out.dic")});
  EXPECT_EQ(broken.status, 1);
  EXPECT_FALSE(dir.exists("out.dic"));
}

TEST(ImportTest, FoldingDictdDefinitions) {
  struct Case {
    std::string headword, definition, word, meaning;
  };
  const std::vector<Case> cases = {
      {"afghaan", "Afghaan /\xC9\x91\x66xhan/\nAfghan\n", "Afghaan", "Afghan"},
      {"either or", "either ... or /a/\n\n", "either ... or", ""},
      {"and or", "and/or /\xC3\xA6nd/\nen/of\n", "and/or", "/\xC3\xA6nd/ en/of"},
      {"x", "something else entirely\nmore\n", "x", "something else entirely more"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9 /ete/\nsummer\n", "\xC3\x89t\xC3\xA9", "/ete/ summer"},
      {"cat", "cat\n  kat  \n\n  poes\n", "cat", "kat poes"},
  };
  for (const Case& c : cases) {
    const SourceEntry e = fold_dictd_definition(c.headword, c.definition).entry;
    EXPECT_EQ(e.word, c.word) << c.headword;
    EXPECT_EQ(e.meaning, c.meaning) << c.headword;
  }
}

}  // namespace
}  // namespace lexideck::tools
