// The choice of display: --window and --terminal force one; without either, the window when a
// display server is reachable.
#include "app/display_choice.hpp"

#include <iostream>
#include <string>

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
    return std::make_unique<console::window::WindowDisplay>(std::move(window_options));
  }
  std::cerr << "lexideck: no display is available\n";
  return nullptr;
}

}  // namespace lexideck::app
