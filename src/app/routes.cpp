// The error routes, the fatal error exit, the unhandled-failure report and the program end.
#include "app/routes.hpp"

#include <chrono>
#include <new>

namespace lexideck::app {
namespace {

// Long enough to read "Hit any key to return to system" before keys typed earlier are dropped.
constexpr std::chrono::milliseconds kReportPause{500};

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kModuleName = "LDECK1  ";  // padded to eight characters

// Report output goes where the user can see it: the terminal's own screen before the graphics
// screen opens, the console's screen after; and to the standard output whenever that is a file
// or a pipe, which is where a report is looked for after the program has gone.
void write_report(Session& session, std::string_view bytes) {
  const bool start_mode = session.console.mode() == console::Mode::start;
  if (!start_mode) session.console.write_teletype(bytes);
  if (start_mode || !session.platform.standard_output_is_terminal()) {
    session.platform.write_standard_output(bytes);
  }
}

// Runs one step of the fatal error exit. A step that fails is skipped: the exit must reach
// `end_program`, and handing the failure to the general route would start the exit over, as
// often as the step fails.
template <typename Step>
void skip_if_it_fails(Step step) {
  try {
    step();
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

void raise_failure(FailureNumber number, RaisingStep where) { throw Failure(number, where); }

void run_system_command(Session& session, std::string_view command) {
  if (command.size() > kMaxCommandLength) raise_failure(FailureNumber::kIllegalFunctionCall);
  session.platform.run_command(command);
}

NextScreen route_failure(Session& session, const Failure& failure) {
  AppState& state = session.state;
  if (state.error_route == ErrorRoute::none || state.in_handler) {
    return unhandled_failure_report(session, failure);
  }
  state.in_handler = true;
  if (state.error_route == ErrorRoute::general) return {ScreenName::fatal_error_exit};
  return {ScreenName::not_found_handler};
}

NextScreen fatal_error_exit(Session& session) {
  AppState& state = session.state;
  console::Console& console = session.console;
  state.in_handler = false;  // the general route stays installed
  skip_if_it_fails([&] { run_system_command(session, "break on"); });
  skip_if_it_fails([&] { console.set_text_mode(); });
  skip_if_it_fails([&] { console.print_line("Error in Lexi deck"); });
  skip_if_it_fails([&] { console.print_line(state.dictionary_file); });
  skip_if_it_fails([&] {
    console.print_text("You are out of the program Lexi-deck ");
    console.print_line(kMakersNotice);
  });
  skip_if_it_fails([&] { console.print_line(""); });
  return end_program(session);
}

std::string failure_report_line(const Failure& failure) {
  std::string line(kCrLf);
  line += failure.message();
  line += " in ";
  line += "line ";
  line += "0";
  line += " of ";
  line += "module ";
  line += kModuleName;
  line += " at address ";
  line += failure.location();
  line += kCrLf;
  return line;
}

NextScreen unhandled_failure_report(Session& session, const Failure& failure) {
  console::Console& console = session.console;
  write_report(session, failure_report_line(failure));
  session.channels.close_all();
  if (session.platform.standard_streams_are_terminals()) {
    write_report(session, kCrLf);
    write_report(session, "Hit any key to return to system");
    // On the console's screen the prompt must be shown before the pause, not after it.
    if (console.mode() != console::Mode::start) console.pause(console::Clock::duration::zero());
    session.platform.pause(kReportPause);
    console.discard_pending_keys();
    console.wait_for_key();
    write_report(session, kCrLf);
  }
  console.restore_start_mode();
  console.end_of_program();
  return {ScreenName::end, 0, 0};
}

NextScreen start_up_report_without_console(Platform& platform, console::Display* display,
                                           const console::Clock& clock, const Failure& failure) {
  platform.write_standard_output(failure_report_line(failure));
  if (display != nullptr && platform.standard_streams_are_terminals()) {
    platform.write_standard_output(kCrLf);
    platform.write_standard_output("Hit any key to return to system");
    platform.pause(kReportPause);
    display->discard_pending_input();
    console::KeyQueue keys;
    for (display->pump_keys(keys); keys.empty(); display->pump_keys(keys)) {
      display->wait_until(clock.now() + console::kFramePeriod, keys);
    }
    platform.write_standard_output(kCrLf);
  }
  return {ScreenName::end, 0, 0};
}

NextScreen end_program(Session& session) {
  session.channels.close_all();
  session.console.restore_start_mode();
  session.console.end_of_program();
  return {ScreenName::end, 0, 0};
}

}  // namespace lexideck::app
