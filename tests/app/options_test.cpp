// The command line of lexideck.
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lexideck::app {
namespace {

// Feeds argument lists to parse_options and compares each field of the result, then checks the
// layout of usage_text. The members after `valid` default to what is expected when no argument
// sets them, so a row of the table goes only as far as the last field it changes. A refused row is
// checked just for having an error text, not for its wording.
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
  // The rows fix these rules: a scale is a whole number from 1 to 8, and 0 in the result means
  // none was given; repeating a display option is fine but naming both is not; the last directory
  // wins, may not be empty and excludes --desktop; the argument after --directory is its value
  // even if it looks like an option.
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
    for (const auto a : c.arguments) {
      // The brackets make an empty argument visible in a failure message: {""} shows as [], no
      // arguments as nothing.
      shown += '[';
      shown += a;
      shown += ']';
    }
    const ParsedOptions parsed = parse_options(c.arguments);
    // Has to be an ASSERT, since the options are dereferenced below; a mismatch therefore ends the
    // test and leaves the later rows unchecked.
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
  // The path has 33 characters, so the line with the command needs at least 45. A much longer path
  // would break the limit of 80 checked below.
  const std::string demo = "/opt/lexideck/share/lexideck/demo";
  const std::string usage = usage_text(demo);
  EXPECT_NE(usage.find("lexideck -C " + demo + "\n"), std::string::npos) << usage;
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    // Stops the test when there is no line end: npos + 1 would wrap to 0 and the loop would start
    // over without end.
    ASSERT_NE(end, std::string::npos) << "the usage ends without a line end";
    EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace lexideck::app
