// A test-only program: Lexideck's screens on the terminal display, without the display choice
// of the real `lexideck`, so the terminal display can be tried on its own.
#include <iostream>

#include "app/program.hpp"
#include "app/system_platform.hpp"
#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/terminal/terminal_display.hpp"
#include "fieldfile/channel_table.hpp"

int main() {
  using namespace lexideck;
  std::string why;
  auto display = console::terminal::TerminalDisplay::open(why);
  if (!display) {
    std::cerr << "terminal_driver: " << why << '\n';
    return 1;
  }
  console::SystemClock clock;
  console::Console console(*display, clock);
  fieldfile::ChannelTable channels;
  app::SystemPlatform platform;
  return app::run_program(console, channels, platform);
}
