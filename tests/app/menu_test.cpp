// Start-up and the main menu: the title and frame line, the menu rows with the configured names,
// the fit rule on long names, the start-up report when the configuration cannot be read, and
// keys the menu does not know.
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

using StartUp = ProgramTest;

// Runs the program from its start to the menu and back to it from the other screens, checking the
// screen, the platform's record and the colour seen at each key poll. Where ldeck.dat can be read,
// the run stops at the menu with nullopt once the script is spent. Where it cannot, the program
// ends with status 0 and a report on the standard output, before any graphics mode is set. Each
// test writes its own configuration first, because the fixture starts in an empty directory.
TEST_F(StartUp, DrawsTitleFrameLineAndMenu) {
  write_standard_files();
  EXPECT_EQ(run({}), std::nullopt) << "waits at the menu";

  EXPECT_EQ(platform.commands, std::vector<std::string>{"break off"});
  EXPECT_EQ(display.inner.mode_changes(), std::vector<console::Mode>{console::Mode::graphics});
  EXPECT_EQ(row(1), kTitle);
  EXPECT_TRUE(text_colour(1, 1, 80, 7));

  const auto& screen = console.screen();
  // The frame line starts at x 1, not 0. The rows above and below are checked too, so a thicker
  // line would fail.
  EXPECT_EQ(screen.pixel(0, 50), 0);
  for (int x = 1; x < 640; ++x) ASSERT_EQ(screen.pixel(x, 50), 1) << "x " << x;
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(screen.pixel(x, 49), 0) << "x " << x;
    ASSERT_EQ(screen.pixel(x, 51), 0) << "x " << x;
  }

  EXPECT_EQ(row(6), "     1 - English to Dutch");
  EXPECT_EQ(row(8), "     2 - Dutch to English");
  EXPECT_EQ(row(10), "     3 - Help");
  EXPECT_EQ(row(12), "     4 - Info");
  EXPECT_EQ(row(14), "     5 - End");
  for (int r = 5; r <= 16; ++r) EXPECT_TRUE(text_colour(r, 1, 80, 7)) << "row " << r;
  for (int r : {5, 7, 9, 11, 13, 15, 16}) EXPECT_EQ(row(r), "") << "row " << r;
  EXPECT_EQ(state.error_route, ErrorRoute::general);
}

TEST_F(StartUp, LongFirstNameMovesTheFollowingItemsOn) {
  // At column 10 the 75 letters do not fit (71 left): they start row 7; " to " still fits after
  // them, "Dutch" does not and goes to row 8, which the second choice then overwrites.
  const std::string long_name(75, 'W');
  write_configuration(long_name, "Dutch");
  EXPECT_EQ(run({}), std::nullopt);
  EXPECT_EQ(row(6), "     1 -");
  EXPECT_EQ(row(7), long_name + " to");
  EXPECT_EQ(row(8), "     2 - Dutch to");
  // "     2 - Dutch to " takes 18 columns and leaves 62, too few for the 75 letters, so the name
  // starts on row 9.
  EXPECT_EQ(row(9), long_name);
  EXPECT_EQ(row(10), "     3 - Help");
}

TEST_F(StartUp, EmptyLanguageNamePrintsAsNothing) {
  write_configuration("", "Dutch");
  EXPECT_EQ(run({}), std::nullopt);
  // Two blanks meet here: the one after the dash and the one that begins " to ". On row 8 the
  // blank at the end is lost because row() trims.
  EXPECT_EQ(row(6), "     1 -  to Dutch");
  EXPECT_EQ(row(8), "     2 - Dutch to");
}

// The message goes into a regular expression unescaped, so it must not contain characters that are
// special there.
struct ReportCase {
  const char* name;
  const char* configuration;  // nullptr: no file
  const char* message;
  friend std::ostream& operator<<(std::ostream& out, const ReportCase& c) { return out << c.name; }
};

class StartUpReport : public ProgramTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(StartUpReport, EndsWithTheReportBeforeTheGraphicsScreenOpens) {
  if (GetParam().configuration != nullptr) write_file("ldeck.dat", GetParam().configuration);
  EXPECT_EQ(run({key("x")}), 0);

  // The address is matched only by its form, four hex digits on each side of the colon.
  // regex_match has to cover the whole output, so anything printed besides the report fails the
  // test.
  const std::regex report("\r\n" + std::string(GetParam().message) +
                          " in line 0 of module LDECK1   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n"
                          "\r\nHit any key to return to system\r\n");
  EXPECT_TRUE(std::regex_match(platform.standard_output, report)) << platform.standard_output;
  EXPECT_TRUE(display.inner.mode_changes().empty()) << "the graphics screen was opened";
  EXPECT_TRUE(display.inner.script_spent()) << "the key was not waited for";
  EXPECT_EQ(platform.pauses, 1);
  EXPECT_EQ(platform.commands, std::vector<std::string>{"break off"}) << "break stays off";
  EXPECT_FALSE(channels.is_open(kConfigurationChannel));
  EXPECT_TRUE(display.inner.program_ended());
}

INSTANTIATE_TEST_SUITE_P(
    Configuration, StartUpReport,
    ::testing::Values(ReportCase{"Missing", nullptr, "File not found"},
                      ReportCase{"ThreeFields", "English\r\nDutch\r\neng-nld.dic\r\n",
                                 "Input past end of file"},
                      ReportCase{"Empty", "", "Input past end of file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartUp, ReportDoesNotWaitWhenAStandardStreamIsRedirected) {
  platform.terminals = false;
  // The script is empty, so a wait for a key would throw ScriptSpent and give nullopt instead of
  // 0.
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(std::regex_match(platform.standard_output,
                               std::regex("\r\nFile not found in line 0 of module LDECK1   at "
                                          "address [0-9A-F]{4}:[0-9A-F]{4}\r\n")))
      << platform.standard_output;
  EXPECT_EQ(platform.pauses, 0);
}

TEST_F(StartUp, ReportAddressNamesTheFailingStep) {
  // The address names the program's step that failed: the open and each read of ldeck.dat
  // apart, and the same step alike whatever made it fail and however often it is run.
  struct Case {
    const char* name;
    const char* step;
    std::function<void()> make_configuration;
  };
  // With n fields in the file, the read that fails is n + 1: none fails at read 1, one at read 2,
  // three at read 4.
  const std::vector<Case> cases{
      {"missing file", "open", [] {}},
      {"symlink loop", "open", [] { std::filesystem::create_symlink("ldeck.dat", "ldeck.dat"); }},
      {"directory", "open", [] { std::filesystem::create_directory("ldeck.dat"); }},
      {"empty file", "read 1", [] { ProgramTest::write_file("ldeck.dat", ""); }},
      {"blanks only", "read 1", [] { ProgramTest::write_file("ldeck.dat", "   "); }},
      {"one field", "read 2", [] { ProgramTest::write_file("ldeck.dat", "one\r\n"); }},
      {"three fields", "read 4", [] { ProgramTest::write_file("ldeck.dat", "a\r\nb\r\nc\r\n"); }},
      {"three fields again", "read 4",
       [] { ProgramTest::write_file("ldeck.dat", "a\r\nb\r\nc\r\n"); }},
  };
  // Without terminals the report has no key prompt after it and ends with the address, which the
  // cut below relies on.
  platform.terminals = false;
  std::map<std::string, std::string> address_of_step;
  std::set<std::string> addresses;
  for (const Case& c : cases) {
    // The previous case may have left a file, a directory or a link that points to itself under
    // this name.
    std::filesystem::remove_all("ldeck.dat");
    c.make_configuration();
    // A new state for each run, so that nothing the failed run before left in it can influence the
    // next one.
    AppState fresh;
    Session session{fresh, console, channels, platform};
    platform.standard_output.clear();
    EXPECT_EQ(run_program(session).exit_status, 0) << c.name;
    const std::string& report = platform.standard_output;
    ASSERT_GE(report.size(), 11u) << c.name;
    // The last 11 characters are the nine of the address, as in "0000:0000", and the CR LF.
    const std::string address = report.substr(report.size() - 11, 9);
    // emplace keeps an address already stored for the step and sets `first` to false, so a
    // repeated step is compared with its earlier run. Only a new step goes into the set, where a
    // failed insert means that two steps share an address.
    const auto [known, first] = address_of_step.emplace(c.step, address);
    EXPECT_EQ(known->second, address) << c.name << ": another address than the same step before";
    if (first) {
      EXPECT_TRUE(addresses.insert(address).second) << c.name << ": the address of another step";
    }
  }
  std::filesystem::remove_all("ldeck.dat");
}

TEST_F(StartUp, OtherKeysAtTheMenuChangeNothingAndTheColoursRunOn) {
  write_standard_files();
  // 20 empty polls run the colours past 15 and back to 1 before the unknown keys come.
  EXPECT_EQ(run(script({{idle(20)}, keys({"6", kEnter, kEsc, kLeft, kRight, "a", "0"})})),
            std::nullopt);
  expect_menu();
  std::vector<int> expected;
  for (int i = 0; i < static_cast<int>(display.poll_colours.size()); ++i) {
    // The colours run from 1 to 15: poll 0 expects 1, poll 14 expects 15 and poll 15 expects 1
    // again. Polls that deliver an unknown key count like empty ones and do not restart the run.
    expected.push_back(i % 15 + 1);
  }
  EXPECT_EQ(display.poll_colours, expected);
}

struct RedrawCase {
  const char* name;
  KeyScript keys;
  friend std::ostream& operator<<(std::ostream& out, const RedrawCase& c) { return out << c.name; }
};

class MenuRedraw : public ProgramTest, public ::testing::WithParamInterface<RedrawCase> {};

TEST_P(MenuRedraw, MenuIsDrawnAnewOnAClearedWorkArea) {
  write_standard_files();
  EXPECT_EQ(run(GetParam().keys), std::nullopt);
  expect_menu();
  EXPECT_EQ(state.error_route, ErrorRoute::general);
  EXPECT_EQ(display.poll_colours.back(), 1) << "the menu's wait starts its colours afresh";
}

// Each script has to end with the key that leads back to the menu. One key more would be taken by
// the menu, and the last poll would then see colour 2 instead of 1.
INSTANTIATE_TEST_SUITE_P(
    AfterEachScreen, MenuRedraw,
    ::testing::Values(
        RedrawCase{"Lookup", script({{key("1")}, typed("hou"), keys({kEnter, "y", "x"})})},
        RedrawCase{"NotFound", script({{key("2")}, typed("zzz"), keys({kEnter, "Y", "x"})})},
        RedrawCase{"EscInWordEntry", script({{key("1")}, typed("hou"), keys({kEsc})})},
        RedrawCase{"HelpPage1", keys({"3", kEsc})},
        RedrawCase{"HelpPage2", keys({"3", kRight, kEsc})},
        RedrawCase{"Info", keys({"4", "x"})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lexideck::app::testing
