// lexideck-dict check: each trap on a small directory of data files, and a clean one passing.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tool_test_support.hpp"
#include "tools/check/lost_letters.hpp"

namespace lexideck::tools {
namespace {

using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;

// Runs the check command on small directories of data files and compares its exit status and
// report with the text expected here. A test lays out a clean default set with its own changes on
// top, then runs the tool on that directory and reads the captured output. Where only the problems
// matter, the report is cut down to the lines that name one, without the directory, so the
// expected text does not depend on where the scratch directory lies. Status 0 goes with clean data
// or mere warnings, 1 with a problem or with warnings under --strict, and 2 with a command line
// that cannot be run.
constexpr std::string_view kConfiguration = "English,Dutch,a.dic,b.dic\r\n";
// The order matters: "hous" stands before "house", so looking it up finds its own entry, while the
// other order would hide it. The quotes keep "huis, woning" one meaning despite its comma, and
// keep the spaces in front of "padded" in the word. The clean test expects exactly 5 entries, so a
// line added here changes that number too.
constexpr std::string_view kDictionary =
    "cat,kat\r\nhous,hut\r\nhouse,\"huis, woning\"\r\nhour,uur\r\n\"  padded\",x\r\n";

// Lines end in carriage return and line feed because a line feed alone is one of the traps.
// Numbering starts again at 1 in each call, so a file joined from two calls repeats numbers; the
// tests depend on how many lines there are, with 22 filling the two pages of 11.
std::string help_lines(int count, std::string_view line = "help line") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::string(line) + " " + std::to_string(i) + "\r\n";
  return text;
}

// A data directory: the given files over a clean default set; an empty text removes the file.
using Files = std::map<std::string, std::string>;
// Changes replace a default file of the same name or add a new one, so a test lists only what
// differs from the clean set. Files are only written, never deleted from the directory, so a
// second call on the same directory would leave earlier extra files in place.
void lay_out(const ScratchDirectory& dir, const Files& changes) {
  Files files{{"ldeck.dat", std::string(kConfiguration)},
              {"a.dic", std::string(kDictionary)},
              {"b.dic", "kat,cat\r\n"},
              {"ldeck1.hlp", help_lines(22)}};
  for (const auto& [name, text] : changes) {
    // The two dictionaries are the exception to removal: an empty text for them is written as an
    // empty file. A test that wants a dictionary to be missing names one in ldeck.dat that was
    // never written, as "missing.dic" is.
    if (text.empty() && name != "a.dic" && name != "b.dic") {
      // Erasing works on the map before anything is written, so a removed file never reaches the
      // disk. Together with an added name this renames a file: dropping "ldeck1.hlp" and adding
      // "LDECK1.HLP" leaves just the upper-case one.
      files.erase(name);
    } else {
      files[name] = text;
    }
  }
  for (const auto& [name, text] : files) dir.write(name, text);
}

// Options go between the command and the directory, which comes last. The whole run is returned,
// so a caller can look at both the status and the text.
ToolRun check(const ScratchDirectory& dir, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"check"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(dir.path());
  return run_tool_with(args);
}

// The lines of the report that name a problem, without the directory in front: every line about
// a file but the summary that ends each file.
std::vector<std::string> problem_lines(const ToolRun& run, const std::string& dir) {
  // The pattern has to match a whole line, and it wants a space after the first colon. "a.dic: 5
  // entries, 1 problem" is therefore a summary, while "a.dic:3:1: warning: ..." has a line number
  // there and stays a problem. "a.dic: and 4 more entries ..." stays as well, since no number
  // follows the colon directly. A new form of summary must be added here, or it will be counted as
  // a problem. Being static, the expression is built once for all calls.
  static const std::regex summary(
      "[^:]+: (\\d+ (entry|entries|lines?|fields?)( before the failure)?(, \\d+ problems?)?"
      "(, \\d+ warnings?)?|"
      "\".*\" to \".*\" in .*|serves both directions.*)");
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) {
    // This drops the closing "checked ..." line, and also lines about files outside the directory,
    // such as a dictionary given by an absolute path. The slash is part of the test, and the erase
    // below takes it off with the directory.
    if (!line.starts_with(dir + "/")) continue;
    line.erase(0, dir.size() + 1);
    if (!std::regex_match(line, summary)) lines.push_back(line);
  }
  return lines;
}

TEST(CheckTest, CleanDataPass) {
  ScratchDirectory dir;
  lay_out(dir, {});
  const ToolRun run = check(dir);
  EXPECT_EQ(run.status, 0) << run.out;
  // The whole output is compared, not parts of it, which fixes the order too: configuration,
  // dictionaries, help file, then the total. It also fixes the singular in "1 entry".
  EXPECT_EQ(run.out, dir.path() + "/ldeck.dat: \"English\" to \"Dutch\" in \"a.dic\", \"Dutch\" to "
                                  "\"English\" in \"b.dic\"\n" +
                         dir.path() + "/a.dic: 5 entries\n" + dir.path() + "/b.dic: 1 entry\n" +
                         dir.path() + "/ldeck1.hlp: 22 lines\nchecked 4 files: no problems\n");
}

// One broken data set and what the report must say of it. The files are laid over the clean set,
// and the expected texts begin with the file name, since the directory has been cut off by then.
struct TrapCase {
  std::string name;
  Files files;
  std::vector<std::string> expected;  // the start of each problem line, in order
  int status = 1;                     // 0 when all are warnings
};

TEST(CheckTest, EachTrapIsReportedWithItsPlace) {
  // The 26 letters and three more fill the 29 characters that can be typed. Adding X or Y makes
  // two words that differ only in the 30th, so typing either one finds the first.
  const std::string thirty = "abcdefghijklmnopqrstuvwxyzabc";  // 29 characters
  // Places read file:line:column, counted from 1: "English,Dutch,a.dic," is 20 characters long, so
  // the fourth field starts in column 21. Meanings start on row 9 with 80 characters to a row: 640
  // fill rows 9 to 16, 641 reach row 17, and 1681 need 22 rows and so run past row 29. The meaning
  // of "hen" has only 13 characters, but its eight carriage returns and line feeds each end a row,
  // which makes nine. Literals are split after some \x escapes because a following letter such as
  // c would be read as another hex digit.
  const std::vector<TrapCase> cases = {
      {"configuration with three fields",
       {{"ldeck.dat", "English,Dutch,a.dic\r\n"}},
       {"ldeck.dat:2:1: only 3 fields; the program needs four"}},
      {"configuration with line feeds only",
       {{"ldeck.dat", "English\nDutch\na.dic\nb.dic\n"}},
       {"ldeck.dat:1:1: line feed without carriage return: the lines here read as one field "
        "\"EnglishDutcha.dicb.dic\"",
        "ldeck.dat:5:1: only 1 field"}},
      {"missing dictionary",
       {{"ldeck.dat", "English,Dutch,a.dic,missing.dic\r\n"}},
       {"ldeck.dat:1:21: dictionary \"missing.dic\" cannot be opened (error 53: File not found)"}},
      {"dictionary name the program refuses",
       {{"ldeck.dat", "English,Dutch,a.dic,b+c.dic\r\n"}},
       {"ldeck.dat:1:21: dictionary \"b+c.dic\" cannot be opened (error 64: Bad file name)"}},
      {"dictionary found only ignoring case",
       {{"ldeck.dat", "English,Dutch,A.DIC,b.dic\r\n"}},
       {"ldeck.dat:1:15: warning: dictionary \"A.DIC\" is found only by ignoring case, as "
        "\"a.dic\""},
       0},
      {"missing configuration",
       {{"ldeck.dat", ""}},
       {"ldeck.dat: cannot be opened (error 53: File not found): the program cannot start"}},
      {"missing help file",
       {{"ldeck1.hlp", ""}},
       {"ldeck1.hlp: cannot be opened (error 53: File not found): choosing Help ends the "
        "program"}},
      {"help file found only ignoring case",
       {{"ldeck1.hlp", ""}, {"LDECK1.HLP", help_lines(22)}},
       {"LDECK1.HLP: warning: the program asks for \"ldeck1.hlp\" and finds this file only by "
        "ignoring"},
       0},
      {"last word without meaning",
       {{"a.dic", "cat,kat\r\ndog\r\n"}},
       {"a.dic:2:1: warning: the last word \"dog\" has no meaning (the file holds 3 fields"},
       0},
      {"dictionary with line feeds only",
       {{"a.dic", "cat,kat\ndog,hond\n"}},
       {"a.dic:1:5: line feed without carriage return: the lines here read as one field "
        "\"katdog\"",
        "a.dic:2:5: line feed without carriage return: the lines here read as one field \"hond\"",
        "a.dic:2:5: warning: the last word \"hond\" has no meaning"}},
      {"field over 32767 characters",
       {{"a.dic", "cat,kat\r\ndog," + std::string(40000, 'x') + "\r\nhorse,paard\r\n"}},
       {"a.dic:2:5: field over 32767 characters (error 5: Illegal function call): the program "
        "stops reading here"}},
      {"empty word",
       {{"a.dic", "cat,kat\r\n,leeg\r\n"}},
       {"a.dic:2:1: warning: empty word"},
       0},
      {"empty line shifts the pairs",
       {{"a.dic", "cat,kat\r\n\r\ndog,hond\r\n"}},
       {"a.dic:2:1: empty line: it reads as an empty field and shifts",
        "a.dic:3:5: warning: the last word \"hond\" has no meaning"}},
      {"unquoted comma in a meaning",
       {{"a.dic", "cat,kat\r\nhouse,huis, woning\r\nhour,uur\r\n"}},
       {"a.dic:2:1: line holds 3 fields where the lines before hold a word and a meaning: a "
        "value with an unquoted comma?",
        "a.dic:3:6: warning: the last word \"uur\" has no meaning"}},
      {"entry hidden behind a longer earlier one",
       {{"a.dic", "house,huis\r\nhour,uur\r\nhous,hut\r\n"}},
       {"a.dic:3:1: warning: \"hous\" can never be shown: looking it up finds \"house\" on line 1 "
        "first"},
       0},
      {"entry hidden behind the same word",
       {{"a.dic", "cat,kat\r\ndog,hond\r\ncat,poes\r\n"}},
       {"a.dic:3:1: warning: \"cat\" can never be shown: the entry on line 1 has the same word"},
       0},
      {"long words that agree in all 29 characters one can type",
       {{"a.dic", thirty + "X,one\r\n" + thirty + "Y,two\r\n"}},
       {"a.dic:2:1: warning: \"" + thirty + "...\" can never be shown: looking it up (its first "
        "29 characters, all that can be typed) finds \"" + thirty + "...\" on line 1 first"},
       0},
      {"word holding Esc",
       {{"a.dic", "abc,x\r\nab\x1b" "cd,y\r\n"}},
       {"a.dic:2:1: warning: \"ab\u2190cd\" can never be shown: Esc (code 27) after its first 2 "
        "characters ends word entry, and looking up \"ab\" finds \"abc\" on line 1 first"},
       0},
      {"word beginning with Enter",
       {{"a.dic", "abc,x\r\n\"\rcd\",y\r\n"}},
       {"a.dic:2:1: warning: \"\u266acd\" can never be shown: it begins with Enter (code 13), "
        "which ends word entry, so only an empty word could find it, and that finds \"abc\" on "
        "line 1 first"},
       0},
      {"dictionary written in UTF-8",
       {{"a.dic", "cat,kat\r\ncaf\xc3\xa9,koffie\r\nna\xc3\xaf" "ef,naief\r\n"}},
       {"a.dic:2:1: warning: looks like UTF-8: 2 characters are written as UTF-8 byte sequences "
        "(the first in \"caf\u251c\u2310\", as the program shows it), but the program reads the "
        "PC character set (code page 437), so it shows these characters as others and a word "
        "typed with them never matches; write the dictionary with lexideck-dict import"},
       0},
      {"words and meanings written as '?' for letters the PC lacks",
       {{"a.dic", "cat,kat\r\n????,house\r\ndog,\"???, ????\"\r\n\xE0??\xE3?,love\r\n"}},
       {"a.dic:2:1: the word \"????\" is mostly '?' in place of letters: the PC character set "
        "lacks them (Cyrillic or Greek, say), and whatever wrote the file put '?' for each, so it "
        "cannot be looked up as it is spelled",
        "a.dic:3:5: the meaning of \"dog\", \"???, ????\", is mostly '?' in place of letters",
        "a.dic:4:1: the word \"\u03B1??\u03C0?\" is mostly '?'"}},
      {"help file written in UTF-8",
       {{"ldeck1.hlp", help_lines(21) + "\xe2\x86\x92 turns the page\r\n"}},
       {"ldeck1.hlp:22:1: warning: looks like UTF-8: 1 character is written"},
       0},
      {"meanings past the rows the result screen clears",
       {{"a.dic", "cat,kat\r\nfit," + std::string(640, 'y') + "\r\ndog," +
                      std::string(641, 'x') + "\r\nelk," + std::string(721, 'x') + "\r\nemu," +
                      std::string(801, 'x') + "\r\nfox," + std::string(1564, 'x') + "\r\ngnu," +
                      std::string(1681, 'x') + "\r\nhen,\"a\r\nb\r\nc\r\nd\r\ne\"\r\n"}},
       {"a.dic:3:5: warning: the meaning of \"dog\" is 641 characters long; the result screen "
        "clears rows 9 to 16 for it (640 characters), but it runs to row 17, which stays on the "
        "screens that follow",
        "a.dic:4:5: warning: the meaning of \"elk\" is 721 characters long; the result screen "
        "clears rows 9 to 16 for it (640 characters), but it runs to row 18: rows 17 and 18 stay "
        "on the screens that follow",
        "a.dic:5:5: warning: the meaning of \"emu\" is 801 characters long; the result screen "
        "clears rows 9 to 16 for it (640 characters), but it runs to row 19: the animation draws "
        "over row 19, and rows 17 and 18 stay on the screens that follow",
        "a.dic:6:5: warning: the meaning of \"fox\" is 1564 characters long; the result screen "
        "clears rows 9 to 16 for it (640 characters), but it runs to row 28: the animation draws "
        "over rows 19 to 28, and rows 17 and 18 stay on the screens that follow",
        "a.dic:7:5: warning: the meaning of \"gnu\" is 1681 characters long; the result screen "
        "clears rows 9 to 16 for it (640 characters), but it runs past row 29: the screen "
        "scrolls up and the title goes with it",
        // Line ends in a meaning end its rows early.
        "a.dic:8:5: warning: the meaning of \"hen\" is 13 characters long; the result screen "
        "clears rows 9 to 16 for it (640 characters), but it runs to row 17"},
       0},
      {"language name longer than a menu row",
       {{"ldeck.dat", "English," + std::string(81, 'D') + ",a.dic,b.dic\r\n"}},
       {"ldeck.dat:1:9: warning: the language names make menu line 1 (\"1 - English to "
        "DDDDDDDDDDDDDDDDDDDDDDDDD...\", on row 6) run on to row 8, where the menu line on row 8 "
        "is printed over it",
        "ldeck.dat:1:9: warning: the language names make menu line 2 (\"2 - "
        "DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD...\", on row 8) run on to row 10, where the menu "
        "line on row 10 is printed over it"},
       0},
      {"help line split by an unquoted comma",
       {{"ldeck1.hlp", help_lines(6) + "Press Esc, then Enter\r\n" + help_lines(15)}},
       {"ldeck1.hlp:7:1: line holds 2 fields: an unquoted comma splits it",
        "ldeck1.hlp:22:1: warning: reads as 23 help lines where 22 are wanted (two pages of 11): "
        "line 7 most likely holds an unquoted comma"}},
      {"help file with lines never shown",
       {{"ldeck1.hlp", help_lines(24)}},
       {"ldeck1.hlp:23:1: warning: reads as 24 help lines where 22 are wanted (two pages of 11): "
        "the program never shows the lines from here on"},
       0},
      {"help file too short for page 2",
       {{"ldeck1.hlp", help_lines(15)}},
       {"ldeck1.hlp:16:1: reads as 15 help lines where 22 are wanted (two pages of 11): turning "
        "to page 2 fails with \"Input past end of file\""}},
      {"help file too short for page 1",
       {{"ldeck1.hlp", help_lines(5)}},
       {"ldeck1.hlp:6:1: reads as 5 help lines where 22 are wanted (two pages of 11): showing "
        "page 1 fails"}},
      {"help line wider than the screen",
       {{"ldeck1.hlp", help_lines(3) + std::string(81, '=') + "\r\n" + help_lines(18)}},
       {"ldeck1.hlp:4:1: warning: line is 81 columns wide; the screen has 80"},
       0},
      {"help line with a missing closing quote",
       {{"ldeck1.hlp", help_lines(2) + "\"Press Esc, then Enter\r\n" + help_lines(19)}},
       {"ldeck1.hlp:3:1: quoted line runs on over 21 lines: a missing closing quote?",
        "ldeck1.hlp:3:1: warning: line is ",
        "ldeck1.hlp:23:1: reads as 3 help lines where 22 are wanted (two pages of 11): showing "
        "page 1 fails"}},
  };
  for (const TrapCase& c : cases) {
    // All cases share one loop, so the name is attached to each failure message to tell which data
    // set it came from.
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    lay_out(dir, c.files);
    const ToolRun run = check(dir);
    EXPECT_EQ(run.status, c.status) << run.out;
    // With --strict, warnings alone are enough for status 1, so the cases that passed with 0 must
    // fail here, and those with real problems still do.
    EXPECT_EQ(check(dir, {"--strict"}).status, 1);
    const std::vector<std::string> lines = problem_lines(run, dir.path());
    // The counts must agree before the loop below indexes both lists by the same number. An ASSERT
    // leaves the test at once, so a wrong count also skips the cases that come after it; the full
    // report is printed to show the extra or absent line.
    ASSERT_EQ(lines.size(), c.expected.size()) << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Only the beginning is compared, so an expected text may stop before the explanation that
      // ends a long message. The wanted text is printed beside the line that was found.
      EXPECT_TRUE(lines[i].starts_with(c.expected[i])) << lines[i] << "\nwanted\n" << c.expected[i];
    }
    // The closing total is printed in each case, even when the configuration cannot be opened.
    EXPECT_NE(run.out.find("checked "), std::string::npos);
  }
}

// Each entry here lies just on the permitted side of a trap tested above, so a check made too
// eager shows up as a problem in data that work.
TEST(CheckTest, LayoutsThatAreNotTraps) {
  // Entries on alternate lines, quoted values holding line ends, a hidden-looking word that comes
  // before the longer one, and empty help lines are all fine.
  // So are PC characters (caf\x82 is café), a word with Esc after a word nothing else begins
  // with, names that make a menu line wrap onto the empty row below it, a meaning that just
  // fits the result screen, and question marks that are no lost letters.
  ScratchDirectory dir;
  // The numbers sit at the limits. With 70 letters, "1 - English to " and the name take 15 + 70 =
  // 85 columns, five more than a row, and so use only the one empty row below. The 640 characters
  // of "long" fill rows 9 to 16 exactly. The help file has 10 + 2 + 10 = 22 lines, where the empty
  // line counts as one and the quotes keep the comma from splitting the other.
  lay_out(dir, {{"ldeck.dat", "English," + std::string(70, 'D') + ",a.dic,b.dic\r\n"},
                {"a.dic", "cat\r\nkat\r\nhous\r\nhut\r\nhouse\r\nhuis\r\ncaf\x82\r\nkoffie\r\n"
                          "esc\x1b,x\r\nlong," + std::string(640, 'y') + "\r\n"
                          "?,question mark\r\nwhy?,waarom?\r\nhuh,Wie bitte??\r\n"},
                {"b.dic", "kat,cat\r\n\"a\r\nb\",c\r\nd,\"e,\r\nf\"\r\ng,h\r\n"},
                {"ldeck1.hlp", help_lines(10) + "\r\n\"  indented, quoted\"\r\n" + help_lines(10)}});
  const ToolRun run = check(dir);
  EXPECT_EQ(run.status, 0) << run.out;
}

TEST(CheckTest, LostLettersAreTheValuesMostlyOfQuestionMarks) {
  struct Case {
    std::string cp437;
    bool lost;
  };
  const std::vector<Case> cases = {
      {"????", true},           {"??? ????", true}, {"1. ?, ?? 2. ???" "-??", true},
      {"\xE0??\xE3?", true},    // Greek with the letters the PC set has: α??π?
      {"??", true},             {"?", false},       {"(?)", false},
      {"what?", false},         {"a?", false},      {"Am I Jesus?AIJ", false},
      {"current?voltage curve", false},            {"tofu (??" ")", false},
  };
  for (const Case& c : cases) EXPECT_EQ(lost_letters(c.cp437), c.lost) << c.cp437;
}

// Of 25 equal words the first is found and the other 24 are hidden, which gives 24 warnings of one
// kind.
TEST(CheckTest, ManyProblemsOfOneKindAreCutShortUnlessAllAreWanted) {
  ScratchDirectory dir;
  std::string words;
  for (int i = 0; i < 25; ++i) words += "cat,kat\r\n";
  lay_out(dir, {{"a.dic", words}});
  const ToolRun some = check(dir);
  // The line "and 4 more entries" has no place in it but is no summary either, so it is counted:
  // 20 + 1 = 21.
  EXPECT_EQ(problem_lines(some, dir.path()).size(), 21u) << some.out;  // 20 and the rest counted
  EXPECT_NE(some.out.find("a.dic: and 4 more entries that can never be shown (--all shows every "
                          "one)\n"),
            std::string::npos);
  // Cutting the list short does not change the total, which still counts all 24 warnings.
  EXPECT_NE(some.out.find("checked 4 files: no problems, 24 warnings\n"), std::string::npos);
  const ToolRun all = check(dir, {"--all"});
  // With --all each warning has its own line and the line for the rest is gone, so the count is 24
  // and not 25.
  EXPECT_EQ(problem_lines(all, dir.path()).size(), 24u);
}

// Both dictionary fields name a.dic, so the second mention gets a line that points back to the
// first. The default b.dic is still in the directory, but the configuration does not name it.
TEST(CheckTest, OneFileServingBothDirectionsIsReadOnce) {
  ScratchDirectory dir;
  lay_out(dir, {{"ldeck.dat", "English,Dutch,a.dic,a.dic\r\n"}});
  const ToolRun run = check(dir);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("a.dic: serves both directions (checked above)\n"), std::string::npos);
}

// The file given decides what is checked: an ordinary name is read as a dictionary, ldeck1.hlp as
// a help file, and ldeck.dat stands for the whole set.
TEST(CheckTest, SingleFiles) {
  ScratchDirectory dir;
  // The file is written next to a clean set, so the later "checked 1 file" shows that naming it
  // leaves its neighbours out.
  lay_out(dir, {{"other.txt", "cat,kat\r\ncat,poes\r\n"}});
  const ToolRun dictionary = run_tool_with({"check", dir.file("other.txt")});
  EXPECT_EQ(dictionary.status, 0);
  EXPECT_NE(dictionary.out.find("other.txt:2:1: warning: \"cat\" can never be shown"),
            std::string::npos);
  EXPECT_NE(dictionary.out.find("checked 1 file: no problems, 1 warning\n"), std::string::npos);

  const ToolRun help = run_tool_with({"check", dir.file("ldeck1.hlp")});
  EXPECT_EQ(help.status, 0) << help.out;
  EXPECT_NE(help.out.find("ldeck1.hlp: 22 lines\n"), std::string::npos);

  const ToolRun whole = run_tool_with({"check", dir.file("ldeck.dat")});
  EXPECT_EQ(whole.status, 0);
  // Four files are the configuration, its two dictionaries and the help file; other.txt lies in
  // the same directory but is not named by the configuration, so it is not among them.
  EXPECT_NE(whole.out.find("checked 4 files"), std::string::npos);
}

TEST(CheckTest, AFailedReadIsReportedForItsFileAndTheOthersAreStillChecked) {
  // Reading a process's own memory from its start fails with EIO, as a disk or a read that
  // times out would.
  ScratchDirectory dir;
  // An absolute path in the configuration is used as it stands, so the report names it without the
  // scratch directory. That is why this test searches the raw output: problem_lines would drop
  // these lines.
  lay_out(dir, {{"ldeck.dat", "English,Dutch,/proc/self/mem,b.dic\r\n"}});
  const ToolRun run = check(dir);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("/proc/self/mem:1:1: cannot read on (error 57: Device I/O error): the "
                         "program stops reading here"),
            std::string::npos)
      << run.out;
  // The file still gets its summary, with "before the failure" to show that the count covers only
  // what could be read.
  EXPECT_NE(run.out.find("/proc/self/mem: 0 entries before the failure, 1 problem\n"),
            std::string::npos);
  // The failed file comes before b.dic and the help file, so their summaries prove that the run
  // went on after the failure.
  EXPECT_NE(run.out.find(dir.path() + "/b.dic: 1 entry\n"), std::string::npos);
  EXPECT_NE(run.out.find(dir.path() + "/ldeck1.hlp: 22 lines\n"), std::string::npos);
}

// Status 2 keeps a run that could not start apart from status 1 for bad data. The three causes are
// a path that does not exist, an unknown option and more than one path. Nothing is laid out in the
// directory, because the arguments are refused on their own account.
TEST(CheckTest, CannotRun) {
  ScratchDirectory dir;
  EXPECT_EQ(run_tool_with({"check", dir.file("no-such-dir")}).status, 2);
  EXPECT_EQ(run_tool_with({"check", "--bogus", dir.path()}).status, 2);
  EXPECT_EQ(run_tool_with({"check", dir.path(), dir.path()}).status, 2);
}

TEST(CheckTest, WorkingDirectoryIsRestored) {
  ScratchDirectory dir;
  lay_out(dir, {});
  // The path has to be taken before the tool runs. The working directory belongs to the whole
  // process, so a change left behind would alter what relative paths mean to whatever runs next in
  // it.
  const auto before = std::filesystem::current_path();
  check(dir);
  EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace
}  // namespace lexideck::tools
