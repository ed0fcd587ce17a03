// The choice of display: --window and --terminal force one; without either, the window when a
// display server is reachable, else the terminal.
#include "app/display_choice.hpp"

#include <iostream>
#include <string>

#include "console/terminal/terminal_display.hpp"
#include "console/window/window_display.hpp"

namespace lexideck::app {

std::unique_ptr<console::Display> make_display(const Options& options) {
  const bool window = options.display == DisplayKind::window ||
                      (options.display == DisplayKind::automatic &&
                       console::window::display_server_reachable());
  if (window) {
    if (const std::string problem = console::window::video_problem(); !problem.empty()) {
      std::cerr << "lexideck: " << problem << '\n';
      return nullptr;
    }
    console::window::WindowOptions window_options;
    window_options.scale = options.scale;
    // Until the window opens, a start-up report's key wait reads the terminal, if there is one.
    std::string no_terminal;
    window_options.start_mode_display = console::terminal::TerminalDisplay::open(no_terminal);
    return std::make_unique<console::window::WindowDisplay>(std::move(window_options));
  }
  std::string why;
  auto terminal = console::terminal::TerminalDisplay::open(why);
  if (!terminal) std::cerr << "lexideck: " << why << '\n';
  return terminal;
}

}  // namespace lexideck::app
