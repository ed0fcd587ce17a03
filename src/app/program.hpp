// The driver loop: runs one screen after another until the program ends, and hands every
// failure a screen raises to the route in force.
#pragma once

#include <string>

#include "screen_state/platform.hpp"
#include "screen_state/session.hpp"
#include "console/console.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::app {

// How a run ended, for `main` to end the process by.
struct Ending {
  int exit_status = 0;
  int signal_number = 0;  // not 0: the process ends by this signal, its default action
  std::string message;    // for standard error, when not empty
};

// Runs the program from start-up on and says how it ended. The console keeps the last screen.
// A display's EndRequested (the window closed, a signal, the terminal gone) ends the run
// through the program's own cleanup, as its normal end does. Anything else a display throws
// that is not a Failure (a test's spent key script, say) ends the run and reaches the caller.
Ending run_program(console::Console& console, fieldfile::ChannelTable& channels, Platform& platform);

// Builds the console on `display` and runs the program on it, as `main` does. Memory that runs
// out before the console stands (its screen is the largest block the program takes) is a failure
// before the first menu like any other: the start-up report, status 0. Anything that is neither a
// Failure nor an end request gives the terminal back and ends with status 1 and its message.
Ending run_program(console::Display& display, console::Clock& clock, Platform& platform);

// The same on a state the caller holds, so tests can look at it afterwards.
Ending run_program(Session& session);

// Runs the one screen `next` names. Exposed for tests of single screens.
NextScreen run_screen(Session& session, const NextScreen& next);

}  // namespace lexideck::app
