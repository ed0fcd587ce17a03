// Failures and the ways out of the program: `raise_failure`, the routes that decide what a
// caught failure does, the fatal error exit, the unhandled-failure report, `end_program`, and
// the platform command routine behind "break off" and "break on".
#pragma once

#include <string>
#include <string_view>

#include "screen_state/session.hpp"
#include "failure.hpp"

namespace lexideck::app {

// Completes the title line and the fatal error exit's farewell line.
inline constexpr std::string_view kMakersNotice = "(C) ORVANEX-LABS 1991";

// The longest command the command interpreter takes.
inline constexpr std::size_t kMaxCommandLength = 124;

// The failing operation is abandoned; the driver loop catches the failure and applies the route
// in force (`route_failure`).
[[noreturn]] void raise_failure(FailureNumber number, RaisingStep where = RaisingStep::here());

// Runs "break off" or "break on" through the platform. A command longer than 124 characters
// raises failure 5 before the platform sees it.
void run_system_command(Session& session, std::string_view command);

// What a caught failure does: with no route, or inside a handler that has not let go yet, the
// unhandled-failure report ends the program; otherwise `in_handler` is set and the route's
// handler is the next screen.
NextScreen route_failure(Session& session, const Failure& failure);

// The handler of the general route: the error text in text mode, then `end_program`.
NextScreen fatal_error_exit(Session& session);

// The report line, from the leading CR LF to the closing one.
std::string failure_report_line(const Failure& failure);

// Writes the report (to standard output in start mode, through the console otherwise), closes
// the channels, waits for a key when both standard streams are terminals, and ends the program.
NextScreen unhandled_failure_report(Session& session, const Failure& failure);

// The unhandled-failure report where no console could be built (too little memory for its
// screen): the line on the standard output and, when both standard streams are terminals, the
// key wait on `display` (when there is one); status 0, as for any failure before the first menu.
NextScreen start_up_report_without_console(Platform& platform, console::Display* display,
                                           const console::Clock& clock, const Failure& failure);

// Closes every channel, gives the screen back in the mode the program started in, tells the
// display that the program ends, and ends with status 0.
NextScreen end_program(Session& session);

}  // namespace lexideck::app
