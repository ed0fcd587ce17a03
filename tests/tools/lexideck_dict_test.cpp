// lexideck-dict: the dump and lookup commands and the command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "tools/commands.hpp"

namespace lexideck::tools {
namespace {

namespace fs = std::filesystem;

// Everything one run leaves behind: its exit status and both output streams in full, kept apart so
// that a test can tell a result from a diagnostic.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Calls run_tool in this process and collects its output in string streams. The arguments leave
// out the program's name and are only views, so the strings behind them must live until the call
// returns.
ToolRun run(std::vector<std::string_view> args) {
  std::ostringstream out, err;
  const int status = run_tool(args, out, err);
  return {status, out.str(), err.str()};
}

// Each test gets an empty directory named after the process id. Tests in one process share that
// name, so the removal in TearDown is what keeps one test's files from the next.
class DictToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lexideck-dict-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Binary mode keeps \r\n and the PC bytes as given. The temporary stream closes at the end of
  // its statement, so the file is complete before its path is returned; writing the same name
  // again replaces the contents.
  std::string file(const std::string& name, const std::string& bytes) {
    const auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
};

TEST_F(DictToolTest, DumpQuotesEveryField) {
  // Quotes inside an unquoted field are ordinary characters, so the first field is say "hi" and
  // the comma ends it. The second line is one quoted field with an escape character, a tab and
  // byte 0x82.
  const auto path = file("d.txt", "say \"hi\",back\\slash\r\n\"\x1b[2J\t\x82\"\r\n");
  const ToolRun text = run({"dump", path});
  EXPECT_EQ(text.status, 0);
  // Control characters come out as \x escapes, while 0x82 becomes the é it stands for in the PC
  // character set. The end of the file is printed as error 62, yet the status stays 0.
  EXPECT_EQ(text.out,
            "\"say \\\"hi\\\"\"\n\"back\\\\slash\"\n\"\\x1b[2J\\x09\u00e9\"\n"
            "error 62: Input past end of file\n");
  // With --bytes, 0x82 is shown as an escape too, not translated.
  const ToolRun bytes = run({"dump", "--bytes", path});
  EXPECT_NE(bytes.out.find("\"\\x1b[2J\\x09\\x82\"\n"), std::string::npos);
}

TEST_F(DictToolTest, DumpEndsWithTheFailureThatStoppedIt) {
  const auto too_long = file("long.txt", "ok\r\n" + std::string(40000, 'x'));
  const ToolRun run_long = run({"dump", too_long});
  EXPECT_EQ(run_long.status, 1);
  EXPECT_EQ(run_long.out, "\"ok\"\nerror 5: Illegal function call\n");

  // 2:1 is where the overlong field starts, not how far the reading got into it.
  EXPECT_EQ(run_long.err,
            "lexideck-dict: " + too_long +
                ":2:1: error 5: Illegal function call; the program reads no further\n");

  // The last line stays the program's own; standard error names the file.
  const std::string missing_path = (dir_ / "missing.txt").string();
  const ToolRun missing = run({"dump", missing_path});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "error 53: File not found\n");
  EXPECT_EQ(missing.err,
            "lexideck-dict: " + missing_path + ": cannot be opened (error 53: File not found)\n");
}

TEST_F(DictToolTest, LookupFindsTheFirstEntryThatBeginsWithTheWord) {
  const auto path = file("dict.txt",
                         "cat,kat\r\nhouse,huis\r\nhour,uur\r\nhous,hut\r\n"
                         "caf\x82,\"caf\x82, bar\"\r\nlast,\r\n");
  struct Case {
    std::string_view word;
    int status;
    std::string_view out;
  };
  // The first entry in file order wins, not the closest: "hou" gives house, and the empty word
  // matches cat at once. Case counts, and the entry must begin with the word, so "houses" does not
  // find house. An empty meaning is still a find and prints an empty line.
  for (const Case& c : {Case{"hou", 0, "huis\n"}, Case{"hour", 0, "uur\n"}, Case{"", 0, "kat\n"},
                        Case{"House", 1, ""}, Case{"houses", 1, ""},
                        Case{"caf\u00e9", 0, "caf\u00e9, bar\n"}, Case{"last", 0, "\n"}}) {
    const ToolRun r = run({"lookup", path, c.word});
    EXPECT_EQ(r.status, c.status) << c.word;
    EXPECT_EQ(r.out, c.out) << c.word;
    if (c.status == 1) {
      EXPECT_EQ(r.err, "lexideck-dict: " + path + ": Word not found\n");
    }
  }
}

TEST_F(DictToolTest, LookupOfAWordWithoutMeaningIsNotFound) {
  // The file ends before dog has a second field, so the entry is no match and the status is 1. A
  // file that cannot be opened gives 2 instead.
  const auto path = file("odd.txt", "cat,kat\r\ndog\r\n");
  EXPECT_EQ(run({"lookup", path, "dog"}).status, 1);
  const ToolRun missing = run({"lookup", (dir_ / "nope.txt").string(), "x"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("File not found"), std::string::npos);
}

TEST_F(DictToolTest, LookupTakesOptionsDirectionsAndUtf8) {
  file("ldeck.dat", "English,Dutch,a.dic,b.dic\r\n");
  file("a.dic", "-h,min\r\ncoeur,hart\r\nhouse,huis\r\nhour,uur\r\nbroken\r\n" +
                    std::string(40000, 'x') + "\r\n");
  // This dictionary ends normally, so a failed search in it adds no note about the reading.
  file("b.dic", "huis,house\r\n");
  const std::string dir = dir_.string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  // 1 and 2 choose the third and fourth fields of ldeck.dat, a.dic and b.dic. After -- even --help
  // is a word to look up, and a lone - is a word without it, but -x is refused as an option.
  const std::vector<Case> cases = {
      {{"lookup", "-C", dir, "1", "hou"}, 0, "huis\n", ""},
      {{"lookup", "-C", dir, "2", "hu"}, 0, "house\n", ""},
      {{"-C", dir, "lookup", "1", "c\u0153ur"}, 0, "hart\n", ""},  // written as import writes it
      {{"lookup", "--directory=" + dir, "a.dic", "hour"}, 0, "uur\n", ""},
      {{"lookup", "-C" + dir, "--all", "1", "hou"},
       0,
       "house\thuis\nhour\tuur\n",
       "lexideck-dict: a.dic: no more entries (the reading stopped at line 6, column 1: error 5: "
       "Illegal function call)\n"},
      {{"lookup", "-C", dir, "1", "--", "-h"}, 0, "min\n", ""},
      {{"lookup", "-C", dir, "--", "1", "--help"},
       1,
       "",
       "lexideck-dict: a.dic: Word not found (the "
       "reading stopped at line 6, column 1: error 5: Illegal function call)\n"},
      {{"lookup", "-C", dir, "--all", "1", "-"},
       0,
       "-h\tmin\n",
       "lexideck-dict: a.dic: no more "
       "entries (the reading stopped at line 6, column 1: error 5: Illegal function call)\n"},
      {{"lookup", "-C", dir, "1", "-x"}, 2, "", ""},
      {{"lookup", "-C", dir, "--all", "2", "zz"}, 1, "", "lexideck-dict: b.dic: Word not found\n"},
  };
  for (const Case& c : cases) {
    std::string name;
    for (auto a : c.args) name += std::string(a) + " ";
    // The views point into c.args, which owns the strings and outlives the call.
    const ToolRun r = run(std::vector<std::string_view>(c.args.begin(), c.args.end()));
    EXPECT_EQ(r.status, c.status) << name << r.err;
    EXPECT_EQ(r.out, c.out) << name;
    // For status 2 the table's empty err means "not compared", not "nothing printed".
    if (c.status != 2) {
      EXPECT_EQ(r.err, c.err) << name;
    }
  }

  // ldeck.dat is read as the program reads it: missing, or with too few fields.
  fs::remove(dir_ / "ldeck.dat");
  const ToolRun missing = run({"lookup", "-C", dir, "1", "hou"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "lexideck-dict: ldeck.dat: error 53: File not found\n");
  file("ldeck.dat", "English,Dutch,a.dic\r\n");
  const ToolRun short_configuration = run({"lookup", "-C", dir, "2", "huis"});
  EXPECT_EQ(short_configuration.status, 2);
  EXPECT_EQ(short_configuration.err,
            "lexideck-dict: ldeck.dat: error 62: Input past end of file (it needs four fields: "
            "two language names, then a dictionary for each direction)\n");
  EXPECT_EQ(run({"lookup", "-C", dir, "1", "hou"}).status, 2);  // the program would not start
}

TEST_F(DictToolTest, EveryCommandRunsInTheDirectoryGiven) {
  // Both directions name a.dic, so one dictionary completes the directory.
  file("ldeck.dat", "English,Dutch,a.dic,a.dic\r\n");
  file("a.dic", "cat,kat\r\n");
  file("ldeck1.hlp", [] {
    std::string help;
    for (int i = 0; i < 22; ++i) help += "line\r\n";
    return help;
  }());
  file("words.tsv", "dog\thond\n");
  const std::string dir = dir_.string();
  // Runs share this process, so a working directory left changed by -C would reach later tests; it
  // is compared again after the commands below.
  const auto before = fs::current_path();
  EXPECT_EQ(run({"-C", dir, "dump", "a.dic"}).out,
            "\"cat\"\n\"kat\"\nerror 62: Input past end of file\n");
  // The option may also follow the operands, with its value as a separate argument.
  EXPECT_EQ(run({"dump", "a.dic", "--directory", dir}).status, 0);
  file("-h", "x,y\r\n");
  EXPECT_EQ(run({"-C", dir, "dump", "--", "-h"}).out,
            "\"x\"\n\"y\"\nerror 62: Input past end of file\n");
  EXPECT_EQ(run({"-C", dir, "check", "--", "-h"}).status, 0);
  const ToolRun checked = run({"check", "-C", dir});
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_TRUE(checked.out.starts_with("ldeck.dat: \"English\"")) << checked.out;
  const std::string directory_option = "--directory=" + dir;
  // Both names are relative: the source is read from the given directory and b.dic is created
  // there.
  EXPECT_EQ(run({directory_option, "import", "words.tsv", "b.dic"}).status, 0);
  EXPECT_TRUE(fs::exists(dir_ / "b.dic"));
  EXPECT_EQ(fs::current_path(), before);

  const ToolRun nowhere = run({"-C", (dir_ / "nowhere").string(), "check"});
  EXPECT_EQ(nowhere.status, 2);
  EXPECT_EQ(nowhere.err,
            "lexideck-dict: " + (dir_ / "nowhere").string() + ": No such file or directory\n");
  // The option with no value after it, with nothing after the equals sign, and with an empty
  // string: each is a usage error.
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"-C"}, {"check", "-C"}, {"check", "--directory="},
        {"-C", "", "check"}}) {
    EXPECT_EQ(run(args).status, 2) << args.size();
  }
}

TEST_F(DictToolTest, CommandLine) {
  EXPECT_EQ(run({}).status, 2);
  EXPECT_EQ(run({"frobnicate"}).status, 2);
  EXPECT_EQ(run({"dump"}).status, 2);
  EXPECT_EQ(run({"dump", "a", "b"}).status, 2);
  EXPECT_EQ(run({"lookup", "a"}).status, 2);
  const ToolRun version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("lexideck-dict 1.")) << version.out;
  const ToolRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  // Going through commands() covers a newly added command as well: the general help must name it,
  // and its own --help must print exactly its usage text.
  for (const auto& command : commands()) {
    EXPECT_NE(help.out.find(command.name), std::string::npos);
    const ToolRun own = run({command.name, "--help"});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.out, command.usage);
  }
}

}  // namespace
}  // namespace lexideck::tools
