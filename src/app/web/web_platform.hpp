// The platform services of the web page. The page is the terminal the program starts in: what
// the program writes to its standard output shows on the page's own text screen (the console's
// start mode, which the web display shows) and goes to the browser's console as well.
#pragma once

#include <string>

#include "screen_state/platform.hpp"
#include "screen_state/session.hpp"
#include "console/console.hpp"

namespace lexideck::app::web {

// The page's title while `screen` runs; null where the screen keeps the title it finds (the
// steps between screens).
const char* page_title(ScreenName screen);

class WebPlatform final : public Platform {
 public:
  explicit WebPlatform(console::Console& console) : console_(console) {}

  // The page has no command interpreter with a break setting: the commands do nothing.
  void run_command(std::string_view command) override;
  void write_standard_output(std::string_view bytes) override;
  // The page is a terminal: its keys reach the program.
  bool standard_streams_are_terminals() const override { return true; }
  bool standard_output_is_terminal() const override { return true; }
  // Yields to the browser meanwhile; the screen is shown first.
  void pause(std::chrono::milliseconds length) override;
  // What the program's memory may still grow by.
  std::int64_t free_memory() const override;
  // The page's title names the screen: "Lexideck - Help".
  void screen_entered(ScreenName screen) override;

 private:
  console::Console& console_;
  std::string log_line_;  // standard output not yet written to the browser's console
};

}  // namespace lexideck::app::web
