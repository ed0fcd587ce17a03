// AppState, the one program-wide record every screen reads and writes, and the error routes.
//
// Header only: the screens in src/lookup and src/infoscreens use the record without linking the
// driver that owns it.
#pragma once

#include <array>
#include <string>

namespace lexideck::app {

// Which handler a failure goes to.
enum class ErrorRoute {
  none,       // start-up: a failure ends the program with the unhandled-failure report
  general,    // from every menu on: the fatal error exit
  not_found,  // from a dictionary scan to the next menu: the result shows the not-found text
};

// Slots 0 to 30 of the letter and help-line lists.
inline constexpr int kSlots = 31;

struct AppState {
  // The language pair, read once at start and never changed.
  std::string language1;
  std::string language2;
  std::string dictionary_1to2;
  std::string dictionary_2to1;

  std::string dictionary_file;  // the dictionary of the current lookup; shown by the fatal exit
  std::string search_word;      // the confirmed word
  std::string meaning;          // the meaning found, or the not-found text
  std::string entry_word;       // the word field read last from the dictionary
  int typed_count = 0;          // keys taken during word entry
  std::array<std::string, kSlots> letters{};     // key strings typed; slots 1 to 29 written
  std::array<std::string, kSlots> help_lines{};  // help lines on show; slots 6 to 16 written
  int colour_counter = 0;       // the idle wait's colour cycle
  double line_y = 0;            // pixel row of the last animation line
  std::string key;              // the last key string a wait took
  ErrorRoute error_route = ErrorRoute::none;
  bool in_handler = false;      // a handler runs and has not let go of its failure yet
};

}  // namespace lexideck::app
