// lexideck-dict init: a whole data directory from one or two sources, which the check passes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <zlib.h>

#include <filesystem>
#include <map>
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

TEST(InitTest, MakesADataDirectoryTheCheckPasses) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv", "house\thuis\nhour\tuur\nhouse\twoning\ncat\tkat\n");
  const ToolRun run = run_tool_with({"init", dir.file("data"), "English", "Dutch", source});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(dir.read("data/ldeck.dat"), "English\r\nDutch\r\neng-dut.dic\r\ndut-eng.dic\r\n");
  // Sorted and merged both ways, each meaning naming its entry; the second direction is the first
  // turned around.
  EXPECT_EQ(dir.read("data/eng-dut.dic"),
            "cat,(cat) kat\r\nhour,(hour) uur\r\nhouse,(house) huis; woning\r\n");
  EXPECT_EQ(dir.read("data/dut-eng.dic"),
            "huis,(huis) house\r\nkat,(kat) cat\r\nuur,(uur) hour\r\nwoning,(woning) house\r\n");
  const std::string help = dir.read("data/ldeck1.hlp");
  EXPECT_NE(help.find("\"  1   look up a word of English in Dutch\"\r\n"), std::string::npos);
  EXPECT_NE(help.find("\x10 (right arrow)"), std::string::npos);  // the PC's own arrow glyphs
  EXPECT_NE(run.out.find("checked 4 files: no problems"), std::string::npos) << run.out;
  EXPECT_EQ(run_tool_with({"check", dir.file("data")}).status, 0);

  // Again: the files are there, and only --force replaces them.
  const ToolRun again = run_tool_with({"init", dir.file("data"), "English", "Dutch", source});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.err.find("exists; --force replaces the data files"), std::string::npos);
  EXPECT_EQ(run_tool_with({"init", "--force", dir.file("data"), "English", "Dutch", source}).status,
            0);
}

TEST(InitTest, TwoSourcesAndLanguageNamesOfAnyKind) {
  ScratchDirectory dir;
  DictdDatabase forward;
  forward.add("maison", "maison /m\u025Bz\u0254\u0303/ <n, fem>\nhouse\n");
  forward.add("fran\u00E7ais", "Fran\u00E7ais /f\u0280\u0251\u0303s\u025B/ <n>\nFrenchman\n");
  forward.write(dir, "fra-eng", true);
  DictdDatabase backward;
  backward.add("house", "house /ha\u028As/\nmaison\n");
  backward.write(dir, "eng-fra", true);
  const ToolRun run = run_tool_with({"init", dir.file("data"), "Fran\u00E7ais, langue", "English",
                                     dir.file("fra-eng.index"), dir.file("eng-fra")});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  // The name goes into ldeck.dat in the PC character set, quoted for its comma; the file names
  // are plain letters whatever the language is called.
  EXPECT_EQ(dir.read("data/ldeck.dat"),
            "\"Fran\x87" "ais, langue\"\r\nEnglish\r\nfra-eng.dic\r\neng-fra.dic\r\n");
  EXPECT_EQ(run_tool_with({"lookup", dir.file("data/fra-eng.dic"), "Fran\u00E7ais"}).out,
            "(Fran\u00E7ais) <n> Frenchman\n");
  EXPECT_EQ(run_tool_with({"lookup", dir.file("data/eng-fra.dic"), "house"}).out,
            "(house) maison\n");

  // Names without a plain letter, or alike in their first letters, still give plain file names.
  const auto words = dir.write("words.tsv", "a\tb\n");
  ASSERT_EQ(run_tool_with({"init", dir.file("ja"), "\u65E5\u672C\u8A9E", "English", words}).status, 0);
  EXPECT_EQ(dir.read("ja/ldeck.dat"), "???\r\nEnglish\r\none-eng.dic\r\neng-one.dic\r\n");
  ASSERT_EQ(run_tool_with({"init", dir.file("en"), "English", "Englisch", words}).status, 0);
  EXPECT_EQ(dir.read("en/ldeck.dat"), "English\r\nEnglisch\r\neng1-eng2.dic\r\neng2-eng1.dic\r\n");
}

TEST(InitTest, AFirstRowNamingTheLanguagesIsAHeader) {
  ScratchDirectory dir;
  // In either order, in any case, with blanks around; a row naming other things is an entry.
  const auto forward = dir.write("fra-eng.csv", " FRAN\u00C7AIS , english\r\nmaison,house\r\n");
  const auto backward = dir.write("eng-fra.tsv", "English\tfran\u00E7ais\nhouse\tmaison\n");
  const auto other = dir.write("words.tsv", "French\tEnglish words\nmaison\thouse\n");
  const ToolRun run =
      run_tool_with({"init", dir.file("data"), "Fran\u00E7ais", "English", forward, backward});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(dir.read("data/fra-eng.dic"), "maison,(maison) house\r\n");
  EXPECT_EQ(dir.read("data/eng-fra.dic"), "house,(house) maison\r\n");
  EXPECT_NE(run.out.find("read " + forward + "\n  took line 1 for a header, not an entry: it "
                         "names the two languages\n"),
            std::string::npos)
      << run.out;
  ASSERT_EQ(run_tool_with({"init", "--no-case-entries", dir.file("other"), "French", "English",
                           other})
                .status,
            0);
  EXPECT_EQ(dir.read("other/fre-eng.dic"),
            "French,(French) English words\r\nmaison,(maison) house\r\n");
}

TEST(InitTest, ALanguageThePcCannotWriteFailsTheCheck) {
  ScratchDirectory dir;
  DictdDatabase db;
  db.add("cat", "cat\n\u043A\u043E\u0442, \u043A\u043E\u0448\u043A\u0430\n");
  db.add("house", "house /ha\u028As/\n\u0434\u043E\u043C\n");
  db.write(dir, "eng-rus", true);
  // In the PC's own page (left to itself, init would choose page 866).
  const ToolRun run = run_tool_with({"init", "--code-page", "437", dir.file("data"), "English",
                                     "Russian", dir.file("eng-rus.index")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("lexideck-dict init: warning: 2 meanings written mostly as '?'"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("lexideck-dict init: warning: 3 words written mostly as '?'"),
            std::string::npos);
  // eng-rus.dic: both meanings; rus-eng.dic: its words, two of them one "???" now.
  EXPECT_NE(run.out.find("checked 4 files: 4 problems\n"), std::string::npos) << run.out;
  EXPECT_EQ(run_tool_with({"check", "--strict", dir.file("data")}).status, 1);
}

TEST(InitTest, WithoutADirectoryItIsTheUsersOwn) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv", "cat\tkat\n");
  const char* saved = ::getenv("XDG_DATA_HOME");
  const std::string previous = saved ? saved : "";
  ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
  const ToolRun run = run_tool_with({"init", "English", "Dutch", source});
  // Four names: the first is no directory and the last two are sources, so no DIR is meant.
  const ToolRun both = run_tool_with({"init", "--force", "English", "Dutch", source, source});
  if (saved) {
    ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(dir.exists("xdg/lexideck/ldeck.dat"));
  EXPECT_TRUE(dir.exists("xdg/lexideck/eng-dut.dic"));
  EXPECT_EQ(both.status, 0) << both.out << both.err;
  EXPECT_EQ(dir.read("xdg/lexideck/dut-eng.dic"), "cat,(cat) kat\r\n");
}

TEST(InitTest, AFailedInitLeavesNoHalfDirectory) {
  ScratchDirectory dir;
  const auto good = dir.write("good.tsv", "cat\tkat\n");
  const auto bad = dir.write("bad.csv", "\"never closed\n");
  const ToolRun run = run_tool_with({"init", dir.file("data"), "English", "Dutch", good, bad});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("the quote opened here is never closed"), std::string::npos) << run.err;
  EXPECT_FALSE(dir.exists("data/eng-dut.dic"));
  EXPECT_FALSE(dir.exists("data/ldeck.dat"));

  const ToolRun usage = run_tool_with({"init", dir.file("data"), "English"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("LANG1, LANG2 and SOURCE12 are needed"), std::string::npos);
}

// Every name in a directory with the CRC-32 of what it holds.
std::map<std::string, unsigned long> checksums(const std::string& directory) {
  std::map<std::string, unsigned long> sums;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    sums[entry.path().filename().string()] =
        ::crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  }
  return sums;
}

// init --force over a data directory, where one of the sources turns out bad: every new file is
// written and checked aside, and none goes in place unless all do, so the old set stays whole
// whichever import fails.
TEST(InitTest, AFailedInitForceKeepsTheOldSet) {
  ScratchDirectory dir;
  const auto old_source = dir.write("old.tsv", "old\toud\nhouse\thuis\n");
  const auto good = dir.write("good.tsv", "cat\tkat\ndog\thond\n");
  const auto bad = dir.write("bad.tsv", "word\tmeaning\nbad\t\xFF\n");
  ASSERT_EQ(run_tool_with({"init", dir.file("idir2"), "Aa", "Bb", old_source}).status, 0);
  const auto before = checksums(dir.file("idir2"));
  ASSERT_EQ(before.size(), 4u);
  const std::vector<std::vector<std::string>> sources = {{good, bad}, {bad, good}, {bad}};
  for (const auto& pair : sources) {
    SCOPED_TRACE(pair[0] + (pair.size() > 1 ? " " + pair[1] : ""));
    std::vector<std::string> args = {"init", "--force", dir.file("idir2"), "Aa", "Bb"};
    args.insert(args.end(), pair.begin(), pair.end());
    const ToolRun run = run_tool_with(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    EXPECT_EQ(checksums(dir.file("idir2")), before);
  }
  // And a good pair replaces the whole set.
  ASSERT_EQ(run_tool_with({"init", "--force", dir.file("idir2"), "Aa", "Bb", good, good}).status,
            0);
  EXPECT_EQ(dir.read("idir2/aa-bb.dic"), "cat,(cat) kat\r\ndog,(dog) hond\r\n");
  EXPECT_EQ(checksums(dir.file("idir2")).size(), 4u);
}

}  // namespace
}  // namespace lexideck::tools
