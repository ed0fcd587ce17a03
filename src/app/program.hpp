// The driver loop: runs one screen after another until the program ends, and hands every
// failure a screen raises to the route in force.
#pragma once

#include "app/state/platform.hpp"
#include "app/state/session.hpp"
#include "console/console.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::app {

// Runs the program from start-up on and returns its exit status. The console keeps the last
// screen. Anything a display throws that is not a Failure (a test's spent key script, say) ends
// the run and reaches the caller.
int run_program(console::Console& console, fieldfile::ChannelTable& channels, Platform& platform);

// The same on a state the caller holds, so tests can look at it afterwards.
int run_program(Session& session);

// Runs the one screen `next` names. Exposed for tests of single screens.
NextScreen run_screen(Session& session, const NextScreen& next);

}  // namespace lexideck::app
