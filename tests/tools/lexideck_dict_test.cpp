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

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun run(std::vector<std::string_view> args) {
  std::ostringstream out, err;
  const int status = run_tool(args, out, err);
  return {status, out.str(), err.str()};
}

class DictToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("lexideck-dict-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string file(const std::string& name, const std::string& bytes) {
    const auto path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path dir_;
};

TEST_F(DictToolTest, DumpQuotesEveryField) {
  const auto path = file("d.txt", "say \"hi\",back\\slash\r\n\"\x1b[2J\t\x82\"\r\n");
  const ToolRun text = run({"dump", path});
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.out,
            "\"say \\\"hi\\\"\"\n\"back\\\\slash\"\n\"\\x1b[2J\\x09\u00e9\"\n"
            "error 62: Input past end of file\n");
  const ToolRun bytes = run({"dump", "--bytes", path});
  EXPECT_NE(bytes.out.find("\"\\x1b[2J\\x09\\x82\"\n"), std::string::npos);
}

TEST_F(DictToolTest, DumpEndsWithTheFailureThatStoppedIt) {
  const auto too_long = file("long.txt", "ok\r\n" + std::string(40000, 'x'));
  const ToolRun run_long = run({"dump", too_long});
  EXPECT_EQ(run_long.status, 1);
  EXPECT_EQ(run_long.out, "\"ok\"\nerror 5: Illegal function call\n");

  const ToolRun missing = run({"dump", (dir_ / "missing.txt").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "error 53: File not found\n");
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
  for (const Case& c : {Case{"hou", 0, "huis\n"}, Case{"hour", 0, "uur\n"}, Case{"", 0, "kat\n"},
                        Case{"House", 1, ""}, Case{"houses", 1, ""},
                        Case{"caf\u00e9", 0, "caf\u00e9, bar\n"}, Case{"last", 0, "\n"}}) {
    const ToolRun r = run({"lookup", path, c.word});
    EXPECT_EQ(r.status, c.status) << c.word;
    EXPECT_EQ(r.out, c.out) << c.word;
    if (c.status == 1) {
      EXPECT_EQ(r.err, "Word not found\n");
    }
  }
}

TEST_F(DictToolTest, LookupOfAWordWithoutMeaningIsNotFound) {
  const auto path = file("odd.txt", "cat,kat\r\ndog\r\n");
  EXPECT_EQ(run({"lookup", path, "dog"}).status, 1);
  const ToolRun missing = run({"lookup", (dir_ / "nope.txt").string(), "x"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("File not found"), std::string::npos);
}

TEST_F(DictToolTest, CommandLine) {
  EXPECT_EQ(run({}).status, 2);
  EXPECT_EQ(run({"frobnicate"}).status, 2);
  EXPECT_EQ(run({"dump"}).status, 2);
  EXPECT_EQ(run({"dump", "a", "b"}).status, 2);
  EXPECT_EQ(run({"lookup", "a"}).status, 2);
  const ToolRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const auto& command : commands()) {
    EXPECT_NE(help.out.find(command.name), std::string::npos);
    const ToolRun own = run({command.name, "--help"});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.out, command.usage);
  }
}

}  // namespace
}  // namespace lexideck::tools
