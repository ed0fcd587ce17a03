// The platform services of the web page.
#include "app/web/web_platform.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/heap.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>

#include "charset/cp437.hpp"

// clang-format off
EM_JS(void, lexideck_page_title, (const char* title), { document.title = UTF8ToString(title); });
// clang-format on

namespace lexideck::app::web {

// Serves the program's platform calls through the page's console object, the browser and the
// heap's limits. Output goes two ways: its bytes straight to the console screen and, gathered into
// lines in `log_line_`, as UTF-8 to the browser's console. Entering a screen sets the document's
// title from a fixed table.
const char* page_title(ScreenName screen) {
  switch (screen) {
    case ScreenName::start_up: return "Lexideck";
    case ScreenName::main_menu: return "Lexideck - Menu";
    case ScreenName::word_entry: return "Lexideck - Enter word";
    case ScreenName::dictionary_search: return "Lexideck - Looking for word";
    case ScreenName::search_result: return "Lexideck - Result";
    case ScreenName::help_page1:
    case ScreenName::help_page2: return "Lexideck - Help";
    case ScreenName::info_screen: return "Lexideck - Information";
    case ScreenName::exit_screen: return "Lexideck - End";
    case ScreenName::fatal_error_exit: return "Lexideck - Error";
    case ScreenName::reset_and_menu:
    case ScreenName::not_found_handler:
    case ScreenName::end: break;
  }
  return nullptr;
}

void WebPlatform::screen_entered(ScreenName screen) {
  if (const char* title = page_title(screen)) lexideck_page_title(title);
}

void WebPlatform::run_command(std::string_view) {}

void WebPlatform::write_standard_output(std::string_view bytes) {
  console_.write_teletype(bytes);
  // Shown now: the program may wait for a key next.
  console_.pause(console::Clock::duration::zero());
  // `log_line_` outlives the call, so a line written in pieces is logged once, when its line feed
  // comes: "ab" and then "c\r\n" give one "abc". A tail without a line feed stays held, and blank
  // lines are not logged.
  for (const char byte : bytes) {
    if (byte == '\r') continue;
    if (byte != '\n') {
      log_line_ += byte;
      continue;
    }
    // The browser's console takes text, not the PC's bytes.
    if (!log_line_.empty()) std::cout << console_.code_page().to_utf8(log_line_) << std::endl;
    log_line_.clear();
  }
}

void WebPlatform::pause(std::chrono::milliseconds length) { console_.pause(length); }

std::int64_t WebPlatform::free_memory() const {
  const auto top = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::size_t most = emscripten_get_heap_max();
  // Both values are unsigned, so they are compared first: a heap end past the maximum would
  // otherwise wrap round to a huge size.
  return most > top ? std::int64_t(most - top) : 0;
}

}  // namespace lexideck::app::web
