// What a screen works on (`Session`) and what it returns (`NextScreen`, naming the screen that
// runs after it). The driver loop in program.cpp runs one screen after another; no screen calls
// another.
//
// Header only, like app_state.hpp, so the screens of src/lookup and src/infoscreens can use it.
#pragma once

#include "screen_state/app_state.hpp"
#include "screen_state/platform.hpp"
#include "console/console.hpp"
#include "datafiles/data_files.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::app {

enum class ScreenName {
  start_up,
  main_menu,
  reset_and_menu,
  word_entry,         // with a direction
  dictionary_search,
  search_result,      // step 8 of the search: reached on a match and from the not-found route
  not_found_handler,
  help_page1,
  help_page2,
  info_screen,
  exit_screen,
  fatal_error_exit,
  end,                // the process ends with `exit_status`
};

struct NextScreen {
  ScreenName name;
  int direction = 0;    // word_entry: 1 (first language to second) or 2
  int exit_status = 0;  // end
  friend bool operator==(const NextScreen&, const NextScreen&) = default;
};

// The channels the screens read their files on.
using datafiles::kConfigurationChannel;
using datafiles::kDictionaryChannel;
using datafiles::kHelpChannel;

struct Session {
  AppState& state;
  console::Console& console;
  fieldfile::ChannelTable& channels;
  Platform& platform;
};

}  // namespace lexideck::app
