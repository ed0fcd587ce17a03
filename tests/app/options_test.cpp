// The command line of lexideck.
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <optional>
#include <string>
#include <vector>

namespace lexideck::app {
namespace {

// Runs parse_options over a table of command lines and checks either the options it yields or that
// a refusal carries an error text, then searches the usage text and the manual page for set
// phrases. Rows are built by position, so the order of the fields here is part of every row, and
// fields left off the end take the defaults given here. Those defaults are what an empty command
// line must give, as the first row checks.
struct OptionsCase {
  std::vector<std::string_view> arguments;
  bool valid;
  DisplayKind display = DisplayKind::automatic;
  int scale = 0;
  bool help = false;
  bool version = false;
  std::optional<std::string> directory = std::nullopt;
  bool desktop = false;
  bool linger = true;
};

TEST(Options, ParsesWhatItKnowsAndRefusesTheRest) {
  // Neighbouring values mark the limits: scales 1 and 8 pass while 0 and 9 fail, and 2x fails
  // although it begins with a digit. A repeated --window is accepted, --terminal with --window is
  // not, and of two -C the last counts. The argument after --directory is taken as it stands, so
  // there -C is a directory name.
  const std::vector<OptionsCase> cases{
      {{}, true},
      {{"--terminal"}, true, DisplayKind::terminal},
      {{"--window"}, true, DisplayKind::window},
      {{"--window", "--window"}, true, DisplayKind::window},
      {{"--window", "--scale", "3"}, true, DisplayKind::window, 3},
      {{"--scale=2", "--terminal"}, true, DisplayKind::terminal, 2},
      {{"--scale", "1"}, true, DisplayKind::automatic, 1},
      {{"--scale", "8"}, true, DisplayKind::automatic, 8},
      {{"--help"}, true, DisplayKind::automatic, 0, true},
      {{"-h"}, true, DisplayKind::automatic, 0, true},
      {{"--version"}, true, DisplayKind::automatic, 0, false, true},
      {{"-C", "demo"}, true, DisplayKind::automatic, 0, false, false, "demo"},
      {{"-Cdemo", "--window"}, true, DisplayKind::window, 0, false, false, "demo"},
      {{"--directory=/a b"}, true, DisplayKind::automatic, 0, false, false, "/a b"},
      {{"--directory", "-C"}, true, DisplayKind::automatic, 0, false, false, "-C"},
      {{"-C", "one", "-C", "two"}, true, DisplayKind::automatic, 0, false, false, "two"},
      {{"--desktop", "--window"}, true, DisplayKind::window, 0, false, false, {}, true},
      {{"-C"}, false},
      {{"--directory"}, false},
      {{"--directory="}, false},
      {{"-C", ""}, false},
      {{"--directoryx"}, false},
      {{"-C", "demo", "--desktop"}, false},
      {{"--window", "--no-linger"}, true, DisplayKind::window, 0, false, false, {}, false, false},
      {{"--no-linger", "-C", "demo"}, true, DisplayKind::automatic, 0, false, false, "demo", false,
       false},
      {{"--linger"}, false},
      {{"--terminal", "--window"}, false},
      {{"--scale"}, false},
      {{"--scale", "0"}, false},
      {{"--scale", "9"}, false},
      {{"--scale", "2x"}, false},
      {{"--scale", "-1"}, false},
      {{"--scale="}, false},
      {{"--scale", "99999999999999999999"}, false},
      {{"ldeck.dat"}, false},
      {{"--Terminal"}, false},
      {{"-"}, false},
      {{""}, false},
  };
  for (const OptionsCase& c : cases) {
    std::string shown;
    // Brackets keep an empty argument visible in a failure message: -C followed by an empty string
    // shows as [-C][].
    for (const auto a : c.arguments) {
      shown += '[';
      shown += a;
      shown += ']';
    }
    const ParsedOptions parsed = parse_options(c.arguments);
    // An ASSERT, because the checks further down dereference parsed.options. A mismatch ends the
    // whole test, so later rows are not tried.
    ASSERT_EQ(parsed.options.has_value(), c.valid) << shown << ": " << parsed.error;
    if (!c.valid) {
      EXPECT_FALSE(parsed.error.empty()) << shown;
      continue;
    }
    EXPECT_EQ(parsed.options->display, c.display) << shown;
    EXPECT_EQ(parsed.options->scale, c.scale) << shown;
    EXPECT_EQ(parsed.options->help, c.help) << shown;
    EXPECT_EQ(parsed.options->version, c.version) << shown;
    EXPECT_EQ(parsed.options->linger, c.linger) << shown;
    EXPECT_EQ(parsed.options->directory, c.directory) << shown;
    EXPECT_EQ(parsed.options->desktop, c.desktop) << shown;
  }
}

TEST(Options, UsageFitsEightyColumnsAndNamesTheDemo) {
  const std::string demo = "/opt/lexideck/share/lexideck/demo";
  const std::string usage = usage_text(demo);
  // The line end in the searched text makes the path the last thing on its line, unwrapped.
  EXPECT_NE(usage.find("lexideck -C " + demo + "\n"), std::string::npos) << usage;
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    // Without this stop a missing final line end would give npos, and npos + 1 wraps to 0, so the
    // loop would start again from the top for ever.
    ASSERT_NE(end, std::string::npos) << "the usage ends without a line end";
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

// What the reports mean, as --help and lexideck(1) tell it, with what the program really does:
// every way to "Path/File access error" is named (the program's tests hold the behaviour), and
// SIGPIPE, which the program ignores, is not among the signals that end it.
TEST(Options, HelpAndManPageNameEveryWayToAnAccessErrorAndOnlySignalsThatEnd) {
  std::ifstream in(std::string(LEXIDECK_SOURCE_DIR) + "/docs/lexideck.1");
  std::ostringstream read;
  // A page that cannot be opened leaves the text empty, and the searches below then fail.
  read << in.rdbuf();
  // The page as one line of words: roff breaks its lines anywhere.
  std::string page;
  for (const char c : read.str()) page += c == '\n' ? ' ' : c;
  std::string help;
  for (const char c : usage_text("/demo")) help += c == '\n' ? ' ' : c;
  // Drops leading spaces and cuts each run of spaces to one, so a phrase is found even where a
  // line break or indent fell inside it.
  const auto squeezed = [](std::string text) {
    std::string out;
    for (const char c : text) {
      if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    }
    return out;
  };
  page = squeezed(page);
  help = squeezed(help);
  for (const char* way : {"a directory", "a FIFO", "device",
                                 "a directory that may be searched but not listed"}) {
    EXPECT_NE(page.find(way), std::string::npos) << "lexideck(1) does not say: " << way;
  }
  for (const char* way : {"a directory", "a FIFO or device",
                                 "a directory that can be searched but not listed"}) {
    EXPECT_NE(help.find(way), std::string::npos) << "--help does not say: " << way;
  }
  const std::size_t signals = page.find("Ended by signal");
  ASSERT_NE(signals, std::string::npos);
  // Starting at the signals passage keeps an earlier mention of SIGPIPE from counting.
  const std::size_t ends = page.find("SIGPIPE", signals);
  ASSERT_NE(ends, std::string::npos) << "the page should say what SIGPIPE does";
  EXPECT_NE(page.find("SIGPIPE is not among them", signals), std::string::npos)
      << "SIGPIPE named as ending the program: " << page.substr(ends - 100, 200);
}

}  // namespace
}  // namespace lexideck::app
