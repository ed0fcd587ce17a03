// The driver loop.
#include "app/program.hpp"

#include <chrono>
#include <exception>
#include <new>
#include <optional>

#include "console/end_request.hpp"

#include "app/exit_screen.hpp"
#include "app/menu.hpp"
#include "app/routes.hpp"
#include "infoscreens/help_viewer.hpp"
#include "infoscreens/info_screen.hpp"
#include "lookup/dictionary_search.hpp"
#include "lookup/word_entry.hpp"

namespace lexideck::app {

NextScreen run_screen(Session& session, const NextScreen& next) {
  switch (next.name) {
    case ScreenName::start_up: return start_up(session);
    case ScreenName::main_menu: return main_menu(session);
    case ScreenName::reset_and_menu: return reset_and_menu(session);
    case ScreenName::word_entry: return lookup::word_entry(session, next.direction);
    case ScreenName::dictionary_search: return lookup::dictionary_search(session);
    case ScreenName::search_result: return lookup::search_result(session);
    case ScreenName::not_found_handler: return lookup::not_found_handler(session);
    case ScreenName::help_page1: return infoscreens::help_viewer(session);
    case ScreenName::help_page2: return infoscreens::help_page2(session);
    case ScreenName::info_screen: return infoscreens::info_screen(session);
    case ScreenName::exit_screen: return exit_screen(session);
    case ScreenName::fatal_error_exit: return fatal_error_exit(session);
    case ScreenName::end: break;
  }
  return next;
}

namespace {

Ending ending_of(const console::EndRequested& request) {
  return {request.exit_status(), request.signal_number(), request.message()};
}

// The display asked for the end: the same cleanup as the program's own end, then the ending
// the request calls for.
Ending end_as_requested(Session& session, const console::EndRequested& request) {
  try {
    end_program(session);
  } catch (const console::EndRequested&) {
    // The display can do no more for the cleanup; the first request says how to end.
  }
  return ending_of(request);
}

// One screen, and the route in force for a failure it raises.
NextScreen step(Session& session, const NextScreen& next) {
  try {
    session.platform.screen_entered(next.name);
    return run_screen(session, next);
  } catch (const Failure& failure) {
    return route_failure(session, failure);
  } catch (const std::bad_alloc&) {
    // Memory for text ran out: the failure the routes know for that.
    return route_failure(session, Failure(FailureNumber::kOutOfStringSpace));
  }
}

}  // namespace

// While a data file makes a read wait, or one read goes on for long, the screen stays shown and
// keys are gathered (a window would otherwise stop answering, and "Looking for word" would not
// show before a first field megabytes long ends); for as long as the program runs. The hook is
// called at most every 20 ms and does not sleep: a wait already sleeps between its calls.
class ReadWaitHook {
 public:
  explicit ReadWaitHook(Session& session) : channels_(session.channels) {
    channels_.set_read_wait_hook(
        [&console = session.console] { console.pause(console::Clock::duration::zero()); });
  }
  ~ReadWaitHook() { channels_.set_read_wait_hook({}); }
  ReadWaitHook(const ReadWaitHook&) = delete;
  ReadWaitHook& operator=(const ReadWaitHook&) = delete;

 private:
  fieldfile::ChannelTable& channels_;
};

Ending run_program(Session& session) {
  const ReadWaitHook read_wait_hook(session);
  NextScreen next{ScreenName::start_up};
  while (next.name != ScreenName::end) {
    // Also from a route's own waits (the report's key wait).
    try {
      next = step(session, next);
    } catch (const console::EndRequested& request) {
      return end_as_requested(session, request);
    }
  }
  // A signal that came while no display looked (a start-up report written to a closed pipe,
  // say) still ends the process as it would have.
  if (const int signal_number = console::take_end_signal(); signal_number != 0) {
    return ending_of(console::EndRequested::signalled(signal_number));
  }
  return {next.exit_status, 0, {}};
}

Ending run_program(console::Console& console, fieldfile::ChannelTable& channels, Platform& platform) {
  AppState state;
  Session session{state, console, channels, platform};
  return run_program(session);
}

}  // namespace lexideck::app

namespace lexideck::app {

Ending run_program(console::Display& display, console::Clock& clock, Platform& platform) {
  constexpr int kExitUnexpected = 1;
  std::optional<console::Console> console;
  std::optional<fieldfile::ChannelTable> channels;
  try {
    console.emplace(display, clock);
    channels.emplace();
  } catch (const std::bad_alloc&) {
    try {
      const NextScreen end = start_up_report_without_console(
          platform, &display, clock, Failure(FailureNumber::kOutOfStringSpace));
      return {end.exit_status, 0, {}};
    } catch (const console::EndRequested& request) {
      return ending_of(request);
    }
  }
  try {
    return run_program(*console, *channels, platform);
  } catch (const std::exception& error) {
    // Not a failure of the program's own (those all end through its routes): give the terminal
    // back before saying what happened.
    console->restore_start_mode();
    console->end_of_program();
    return {kExitUnexpected, 0, error.what()};
  }
}

}  // namespace lexideck::app
