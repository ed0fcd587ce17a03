// The driver loop.
#include "app/program.hpp"

#include <new>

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

int run_program(Session& session) {
  NextScreen next{ScreenName::start_up};
  while (next.name != ScreenName::end) {
    try {
      next = run_screen(session, next);
    } catch (const Failure& failure) {
      next = route_failure(session, failure);
    } catch (const std::bad_alloc&) {
      // Memory for text ran out: the failure the routes know for that.
      next = route_failure(session, Failure(FailureNumber::kOutOfStringSpace));
    }
  }
  return next.exit_status;
}

int run_program(console::Console& console, fieldfile::ChannelTable& channels, Platform& platform) {
  AppState state;
  Session session{state, console, channels, platform};
  return run_program(session);
}

}  // namespace lexideck::app
