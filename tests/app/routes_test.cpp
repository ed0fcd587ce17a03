// The error routes: where a failure goes for each route and handler state, the fatal error exit
// with its four lines, the 124-character command check, and the unhandled-failure report on the
// console's screen.
#include "app/routes.hpp"

#include <csignal>
#include <regex>

#include "console/end_request.hpp"

#include "program_fixture.hpp"

namespace lexideck::app::testing {
namespace {

using Routes = ProgramTest;

// Checks where failures and end requests lead, in two ways. Some tests set the route, the handler
// flag and the platform's answers by hand and call one function such as route_failure; others run
// the whole program on scripted keys, with a missing file, a failing poll or a failing command to
// set it off. Both then look at what is left behind: the screen rows, the console mode, the open
// channels, the recorded commands and the standard output. Whatever steers a run has to be set
// before the call that starts it.
const std::string kFarewell = "You are out of the program Lexi-deck (C) ORVANEX-LABS 1991";

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores. The reported field says whether the failure line must appear on the standard
// output.
struct RouteCase {
  const char* name;
  ErrorRoute route;
  bool in_handler;
  ScreenName next;
  bool reported;
  friend std::ostream& operator<<(std::ostream& out, const RouteCase& c) { return out << c.name; }
};

class RouteChoice : public ProgramTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(RouteChoice, SendsTheFailureWhereTheRouteSays) {
  // No keys are scripted here, so the report must not stop to wait for one.
  platform.terminals = false;
  state.error_route = GetParam().route;
  state.in_handler = GetParam().in_handler;
  const NextScreen next = route_failure(session, Failure(FailureNumber::kDeviceIoError));
  EXPECT_EQ(next.name, GetParam().next);
  EXPECT_EQ(next.exit_status, 0);
  EXPECT_EQ(platform.standard_output.find("Device I/O error in line 0") != std::string::npos,
            GetParam().reported)
      << platform.standard_output;
  // Handing a failure to a handler must raise the flag, since that is how a second failure inside
  // the handler is told from a first one. The rows that report and end leave the flag unchecked.
  if (!GetParam().reported) {
    EXPECT_TRUE(state.in_handler);
  }
  EXPECT_EQ(state.error_route, GetParam().route) << "a route stays installed";
}

// The flag outranks the route: a general failure goes to the fatal error exit when the flag is
// down, but is reported and ends the program when it is up.
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteChoice,
    ::testing::Values(
        RouteCase{"None", ErrorRoute::none, false, ScreenName::end, true},
        RouteCase{"General", ErrorRoute::general, false, ScreenName::fatal_error_exit, false},
        RouteCase{"NotFound", ErrorRoute::not_found, false, ScreenName::not_found_handler, false},
        RouteCase{"InsideGeneralHandler", ErrorRoute::general, true, ScreenName::end, true},
        RouteCase{"InsideNotFoundHandler", ErrorRoute::not_found, true, ScreenName::end, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routes, ReportAfterTheGraphicsScreenOpenedGoesToTheConsole) {
  console.set_graphics_mode();
  // The starting row fixes where the report lands. Its leading line end moves from row 20 to 21
  // for the failure line, the closing one goes to 22, and the empty line before the prompt puts
  // that on 23.
  console.move_cursor(20, 5);
  state.error_route = ErrorRoute::not_found;
  state.in_handler = true;
  // One key for the wait after the prompt; the script_spent check below shows that it was taken.
  display.inner.append(keys({"x"}));
  EXPECT_EQ(route_failure(session, Failure(FailureNumber::kOutOfStringSpace)).name,
            ScreenName::end);
  EXPECT_TRUE(platform.standard_output.empty());
  // The screen the report was written on, read from its pixels.
  const auto pixel_row = [&](int r) {
    std::string text;
    for (int c = 1; c <= 80; ++c) {
      const auto g = console.recover_cell(r, c);
      // A cell that is not one clean glyph reads as a question mark, so damaged text fails the
      // match instead of passing as a blank.
      text += g ? static_cast<char>(g->character) : '?';
    }
    // On a blank row find_last_not_of gives npos, npos + 1 is 0, and the whole text is erased.
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  EXPECT_TRUE(std::regex_match(pixel_row(21),
                               std::regex("Out of string space in line 0 of module LDECK1   at "
                                          "address [0-9A-F]{4}:[0-9A-F]{4}")))
      << pixel_row(21);
  EXPECT_EQ(pixel_row(23), "Hit any key to return to system");
  EXPECT_TRUE(display.inner.script_spent());
  EXPECT_EQ(console.mode(), console::Mode::start);
  EXPECT_TRUE(display.inner.program_ended());
}

TEST_F(Routes, ReportAfterTheGraphicsScreenOpenedAlsoGoesToARedirectedStandardOutput) {
  platform.terminals = false;
  platform.output_is_terminal = false;
  console.set_graphics_mode();
  state.error_route = ErrorRoute::none;
  const Failure failure(FailureNumber::kOutOfStringSpace);
  EXPECT_EQ(route_failure(session, failure).name, ScreenName::end);
  // An exact match, so a key prompt in the redirected output would fail the test as well.
  EXPECT_EQ(platform.standard_output, failure_report_line(failure));
  EXPECT_NE(console.recover_cell(2, 1), std::nullopt) << "and to the console's screen";
}

TEST_F(Routes, CommandCheckRefusesMoreThan124Characters) {
  run_system_command(session, std::string(124, 'c'));
  EXPECT_EQ(platform.commands.size(), 1u);
  try {
    // One character past the limit. The count of commands staying at 1 shows that the check comes
    // before the platform is called.
    run_system_command(session, std::string(125, 'c'));
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 5);
  }
  EXPECT_EQ(platform.commands.size(), 1u) << "the long command reached the platform";
}

TEST_F(Routes, MissingDictionaryEndsThroughTheFatalErrorExit) {
  write_standard_files();
  // Has to follow write_standard_files, which writes a configuration of its own that this one
  // replaces.
  write_configuration("English", "Dutch", "missing.dic", "nld-eng.dic");
  // A result of 0 also shows that the program ended by itself: had it still been waiting for a
  // key, run would return nothing.
  EXPECT_EQ(run(script({{key("1")}, typed("cat"), keys({kEnter, "y"})})), 0);
  EXPECT_EQ(display.inner.mode_changes(),
            (std::vector<console::Mode>{console::Mode::graphics, console::Mode::text,
                                        console::Mode::start}));
  EXPECT_EQ(row(1), "Error in Lexi deck");
  EXPECT_EQ(row(2), "missing.dic");
  EXPECT_EQ(row(3), kFarewell);
  for (int r = 4; r <= 25; ++r) EXPECT_EQ(row(r), "") << "row " << r;
  EXPECT_TRUE(cell(1, 1) == (console::TextCell{'E', 7, 0}));
  // The three lines of text and the empty fourth one leave the cursor on row 5.
  EXPECT_EQ(console.cursor_row(), 5) << "after the empty line";
  EXPECT_EQ(platform.commands, (std::vector<std::string>{"break off", "break on"}));
  EXPECT_TRUE(display.inner.program_ended());
  EXPECT_FALSE(state.in_handler);
  EXPECT_EQ(state.error_route, ErrorRoute::general);
}

// The dictionary_line field is what row 2 of the error screen must show: the dictionary of the
// direction last chosen, or nothing when none was chosen yet.
struct HelpFailureCase {
  const char* name;
  KeyScript keys;
  std::string help_file;  // bytes; empty: no file
  const char* dictionary_line;
  friend std::ostream& operator<<(std::ostream& out, const HelpFailureCase& c) { return out << c.name; }
};

class HelpFailure : public ProgramTest, public ::testing::WithParamInterface<HelpFailureCase> {};

TEST_P(HelpFailure, EndsThroughTheFatalErrorExit) {
  write_standard_files();
  // Removing the standard help file first lets an empty help_file stand for a missing one.
  std::filesystem::remove("ldeck1.hlp");
  if (!GetParam().help_file.empty()) write_file("ldeck1.hlp", GetParam().help_file);
  EXPECT_EQ(run(GetParam().keys), 0);
  EXPECT_EQ(row(1), "Error in Lexi deck");
  EXPECT_EQ(row(2), GetParam().dictionary_line);
  EXPECT_EQ(row(3), kFarewell);
  EXPECT_FALSE(channels.is_open(kHelpChannel));
}

std::string help_lines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  return bytes;
}

// A dictionary is named as soon as a direction is in use, even if Esc leaves the entry before a
// lookup. The short files fall below the 22 lines of the standard one: 10 lines fail on opening
// the help, and the 21-line case has kRight scripted as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpFailure,
    ::testing::Values(
        HelpFailureCase{"MissingBeforeAnyLookup", keys({"3"}), "", ""},
        HelpFailureCase{"MissingAfterALookup",
                        script({{key("2")}, typed("kat"), keys({kEnter, "y", "x", "3"})}), "",
                        "nld-eng.dic"},
        HelpFailureCase{"MissingAfterEscInEntry", keys({"1", "c", kEsc, "3"}), "", "eng-nld.dic"},
        HelpFailureCase{"TenLines", keys({"3"}), help_lines(10), ""},
        HelpFailureCase{"TwentyOneLines", keys({"3", kRight}), help_lines(21), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routes, FailureInWordEntryTakesTheGeneralRoute) {
  write_standard_files();
  // The third poll throws a device error. Row 2 naming eng-nld.dic shows that the choice of
  // direction had already been made by then.
  display.failing_polls = {3};
  EXPECT_EQ(run(keys({"1", "c", "a"})), 0);
  EXPECT_EQ(row(1), "Error in Lexi deck");
  EXPECT_EQ(row(2), "eng-nld.dic");
}

TEST_F(Routes, FatalErrorExitSkipsAStepThatFails) {
  write_standard_files();
  platform.failing_command = "break on";
  // The first poll fails and starts the exit, whose own command then fails too. FakePlatform
  // records a command before it throws, so an exit begun again would show a second "break on".
  display.failing_polls = {1};
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(platform.commands, (std::vector<std::string>{"break off", "break on"}))
      << "the exit is not started over";
  EXPECT_EQ(row(1), "Error in Lexi deck");
  EXPECT_EQ(row(3), kFarewell);
  EXPECT_EQ(console.mode(), console::Mode::start);
  EXPECT_TRUE(display.inner.program_ended());
}

struct EndCase {
  const char* name;
  bool data_files;  // false: the start-up report, whose key wait is asked to end
  KeyScript keys;
  std::function<void()> at_third_poll;
  Ending ending;
  friend std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }
};

class EndAsked : public ProgramTest, public ::testing::WithParamInterface<EndCase> {};

// Whatever a display asks, the program's own end runs first: channels closed, the start mode
// back, the display let go.
TEST_P(EndAsked, RunsTheProgramsOwnCleanupFirst) {
  const EndCase& c = GetParam();
  if (c.data_files) write_standard_files();
  // Has to come before the run: a raised SIGTERM or SIGPIPE that nobody handles would kill the
  // test process itself.
  console::watch_end_signals();
  display.poll_actions[3] = c.at_third_poll;
  display.inner.append(c.keys);
  // Calls run_program directly because run passes on only the exit status, and the signal number
  // and message are checked here too.
  const Ending ending = run_program(session);
  console::stop_watching_end_signals();
  EXPECT_EQ(ending.exit_status, c.ending.exit_status);
  EXPECT_EQ(ending.signal_number, c.ending.signal_number);
  EXPECT_EQ(ending.message, c.ending.message);
  EXPECT_FALSE(channels.is_open(kHelpChannel));
  EXPECT_EQ(console.mode(), console::Mode::start);
  EXPECT_TRUE(display.inner.program_ended());
}

// The first two cases throw out of the poll itself, while the others only raise a signal and leave
// the program to notice it. An ending by signal has the exit status 128 plus its number, so
// SIGTERM, 15, gives 143.
INSTANTIATE_TEST_SUITE_P(
    Endings, EndAsked,
    ::testing::Values(
        // The help pages hold their file open while they wait.
        EndCase{"CloseButtonInTheHelp", true, script({keys({"3"}), {idle(10)}}),
                [] { throw console::EndRequested::closed(); }, Ending{0, 0, ""}},
        EndCase{"TerminalGoneInTheHelp", true, script({keys({"3"}), {idle(10)}}),
                [] { throw console::EndRequested::display_lost("the terminal has gone away"); },
                Ending{1, 0, "the terminal has gone away"}},
        EndCase{"SigtermInTheHelp", true, script({keys({"3"}), {idle(10)}}),
                [] { std::raise(SIGTERM); }, Ending{128 + SIGTERM, SIGTERM, ""}},
        EndCase{"SigpipeInTheStartUpReportsKeyWait", false, {idle(10)},
                [] { std::raise(SIGPIPE); }, Ending{128 + SIGPIPE, SIGPIPE, ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FailureReportLine, HasTheFixedLayout) {
  const Failure failure(FailureNumber::kFileNotFound);
  // The location is taken from the same Failure object, so the test fixes the layout around the
  // address without fixing the address.
  EXPECT_EQ(failure_report_line(failure),
            "\r\nFile not found in line 0 of module LDECK1   at address " + failure.location() +
                "\r\n");
}

// No console could be built: the report has the standard output, and its key wait the display.
TEST_F(Routes, ReportWithoutAConsoleWaitsForAKeyOnTheDisplayWhenBothStreamsAreTerminals) {
  for (const bool terminals : {true, false}) {
    // The fake platform appends to its output, so the first pass's report would otherwise still be
    // there in the second.
    platform.standard_output.clear();
    platform.terminals = terminals;
    // A new keyboard for each pass, holding one key, so a spent script can only mean that this
    // pass waited.
    console::headless::HeadlessDisplay keyboard(keys({"x"}));
    const NextScreen next = start_up_report_without_console(
        platform, &keyboard, keyboard.clock(), Failure(FailureNumber::kOutOfStringSpace));
    EXPECT_EQ(next.name, ScreenName::end);
    EXPECT_EQ(next.exit_status, 0);
    // regex_match has to cover the whole output, so with terminals off, when the last part is
    // empty, a prompt would fail the match.
    EXPECT_TRUE(std::regex_match(platform.standard_output,
                                 std::regex("\r\nOut of string space in line 0 of module LDECK1   at "
                                            "address [0-9A-F]{4}:[0-9A-F]{4}\r\n" +
                                            std::string(terminals ? "\r\nHit any key to return to system\r\n" : ""))))
        << platform.standard_output;
    EXPECT_EQ(keyboard.script_spent(), terminals) << "the key is taken only by the wait";
  }
  // Without a display the line is all.
  platform.standard_output.clear();
  // With the terminals on, only the null display is left to hold the prompt back.
  platform.terminals = true;
  start_up_report_without_console(platform, nullptr, display.inner.clock(),
                                  Failure(FailureNumber::kOutOfStringSpace));
  EXPECT_EQ(platform.standard_output.find("Hit any key"), std::string::npos);
}

}  // namespace
}  // namespace lexideck::app::testing
