// `lexideck` in a web page: runs the program on the page's canvas, first on the demo data packed
// into the page, and again whenever the page asks for it ("Start again", or data the user
// opened). The page's side is page/page.js.
#include <emscripten/emscripten.h>
#include <unistd.h>

#include <array>
#include <exception>
#include <iostream>

#include "app/program.hpp"
#include "app/web/web_platform.hpp"
#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/web/web_display.hpp"
#include "fieldfile/channel_table.hpp"

// Waits until the page wants the program run and gives the directory to run it in: at once for
// the first run, after "Start again" or newly opened data once a run has ended.
// clang-format off
EM_ASYNC_JS(void, lexideck_page_next_run, (int ended, char* directory, int size), {
  const next = await Module.lexideckPage.nextRun(ended !== 0);
  stringToUTF8(next, directory, size);
});
// clang-format on

int main() {
  using namespace lexideck;
  std::array<char, 4096> directory{};
  for (bool ended = false;; ended = true) {
    // Out of the last run's directory, which the page may now remove.
    if (::chdir("/") != 0) return 1;
    lexideck_page_next_run(ended ? 1 : 0, directory.data(), int(directory.size()));
    // Where the directory cannot be entered the program runs in "/", finds no data there and
    // says so.
    if (::chdir(directory.data()) != 0) {
      std::cerr << "lexideck: cannot enter " << directory.data() << '\n';
    }

    console::web::WebDisplay display;
    console::SystemClock clock;
    console::Console console(display, clock);
    fieldfile::ChannelTable channels;
    app::web::WebPlatform platform(console);
    // A run the page ends (the user opened other data) ends as the program's own end does;
    // the next run starts on the new data.
    try {
      app::run_program(console, channels, platform);
    } catch (const std::exception& error) {
      console.restore_start_mode();
      console.end_of_program();
      std::cerr << "lexideck: " << error.what() << '\n';
    }
  }
}
