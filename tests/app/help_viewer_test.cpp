// The help viewer: both pages, turning with the arrows and with M and K, Esc from each page,
// page 1 read afresh, and how lines are laid out.
#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

// Runs the whole program on scripted keys that open the help with "3", then checks the screen and
// whether the help channel is still open. SetUp writes the standard 22-line file, and tests that
// need other contents overwrite ldeck1.hlp before they run. A run that gives nullopt stopped
// because the script was used up, so the screen is the one shown at the next wait for a key.
class HelpViewer : public ProgramTest {
 protected:
  void SetUp() override { write_standard_files(); }

  void expect_page(int page) const {
    for (int r = 6; r <= 16; ++r) {
      // Eleven lines to a page: row 6 of page 1 gives 0 * 11 + 6 - 5 = 1, and row 16 of page 2
      // gives 11 + 16 - 5 = 22.
      EXPECT_EQ(row(r), "help line " + std::to_string((page - 1) * 11 + r - 5)) << "row " << r;
      EXPECT_TRUE(text_colour(r, 1, 80, 13)) << "row " << r;
    }
    EXPECT_EQ(row(5), "");
  }
};

TEST_F(HelpViewer, PageOneKeepsTheFileOpenForPageTwo) {
  EXPECT_EQ(run(keys({"3"})), std::nullopt);
  expect_page(1);
  EXPECT_TRUE(channels.is_open(kHelpChannel));
  EXPECT_EQ(state.help_lines[6], "help line 1");
  EXPECT_EQ(state.help_lines[16], "help line 11");
}

// Shared by the turning and the Esc tests. The Esc test does not read `page`, since it ends at the
// menu.
struct TurnCase {
  const char* name;
  KeyScript keys;
  int page;
  friend std::ostream& operator<<(std::ostream& out, const TurnCase& c) { return out << c.name; }
};

class HelpTurn : public HelpViewer, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(HelpTurn, ShowsThePage) {
  EXPECT_EQ(run(GetParam().keys), std::nullopt);
  expect_page(GetParam().page);
  // Page 1 leaves the file open for the lines still to come; page 2 has taken the last of them and
  // leaves it closed.
  EXPECT_EQ(channels.is_open(kHelpChannel), GetParam().page == 1);
}

// Going back to page 1 shows lines 1 to 11 again only if the file is read from its start: read
// on, it would run past its 22 lines into the fatal error exit.
INSTANTIATE_TEST_SUITE_P(
    Keys, HelpTurn,
    ::testing::Values(TurnCase{"RightArrow", keys({"3", kRight}), 2},
                      TurnCase{"CapitalM", keys({"3", "M"}), 2},
                      TurnCase{"SmallMDoesNotTurn", keys({"3", "m"}), 1},
                      TurnCase{"LeftArrowOnPageOneDoesNothing", keys({"3", kLeft, "K"}), 1},
                      TurnCase{"LeftArrowBack", keys({"3", kRight, kLeft}), 1},
                      TurnCase{"CapitalKBack", keys({"3", "M", "K"}), 1},
                      TurnCase{"RightArrowOnPageTwoDoesNothing", keys({"3", kRight, kRight, "M"}), 2},
                      TurnCase{"BackAndForthTwice", keys({"3", kRight, kLeft, kRight, kLeft, kRight}), 2}),
    [](const auto& info) { return std::string(info.param.name); });

class HelpEsc : public HelpViewer, public ::testing::WithParamInterface<TurnCase> {};

// From page 1 the file is still open, so Esc itself has to lead to its closing; from page 2 it is
// closed already.
TEST_P(HelpEsc, ReturnsToTheMenuWithTheFileClosed) {
  EXPECT_EQ(run(GetParam().keys), std::nullopt);
  expect_menu();
  EXPECT_FALSE(channels.is_open(kHelpChannel));
}

INSTANTIATE_TEST_SUITE_P(FromEitherPage, HelpEsc,
                         ::testing::Values(TurnCase{"PageOne", keys({"3", kEsc}), 1},
                                           TurnCase{"PageTwo", keys({"3", kRight, kEsc}), 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpViewer, KeysThatDoNotTurnRestartTheColours) {
  EXPECT_EQ(run(keys({"3", "x", kLeft, "m"})), std::nullopt);
  // The first poll is the menu's, which took the "3". The remaining four are one for each of the
  // three keys and the one that found the script spent.
  const std::vector<int> page(display.poll_colours.begin() + 1, display.poll_colours.end());
  EXPECT_EQ(page, (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(HelpViewer, WideLineIsPartlyOverwrittenByTheNext) {
  std::vector<std::string> help;
  // 100 characters: 80 fill row 6 and the last 20 run on into row 7, where the second help line is
  // printed as well.
  const std::string wide = std::string(80, 'w') + "0123456789ABCDEFGHIJ";
  help.push_back(wide);
  help.push_back("");
  for (int i = 3; i <= 22; ++i) help.push_back("line " + std::to_string(i));
  write_file("ldeck1.hlp", lines(help));
  EXPECT_EQ(run(keys({"3"})), std::nullopt);
  EXPECT_EQ(row(6), std::string(80, 'w'));
  EXPECT_EQ(row(7), "0123456789ABCDEFGHIJ") << "an empty line prints nothing over the tail";
  EXPECT_EQ(row(8), "line 3");
}

TEST_F(HelpViewer, LinePrintedOverTheTailOfAWideOne) {
  std::vector<std::string> help{std::string(80, 'w') + "0123456789ABCDEFGHIJ", "short"};
  for (int i = 3; i <= 22; ++i) help.push_back("line " + std::to_string(i));
  write_file("ldeck1.hlp", lines(help));
  EXPECT_EQ(run(keys({"3"})), std::nullopt);
  // The five letters cover only "01234"; the rest of the tail stays, as the row is not cleared
  // first.
  EXPECT_EQ(row(7), "short56789ABCDEFGHIJ");
}

TEST_F(HelpViewer, UnquotedCommaShiftsTheLaterLines) {
  std::string bytes = "one\r\nPress Esc, then Enter\r\n";
  for (int i = 3; i <= 22; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  write_file("ldeck1.hlp", bytes);
  EXPECT_EQ(run(keys({"3"})), std::nullopt);
  EXPECT_EQ(row(7), "Press Esc");
  EXPECT_EQ(row(8), "then Enter");
  EXPECT_EQ(row(9), "line 3");
  EXPECT_EQ(row(16), "line 10");
}

}  // namespace
}  // namespace lexideck::app::testing
