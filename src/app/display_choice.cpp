// The choice of display: --window and --terminal force one; without either, the window when a
// display server is reachable, else the terminal.
#include "app/display_choice.hpp"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "console/terminal/screen_writer.hpp"
#include "console/terminal/terminal_display.hpp"
#include "console/terminal/terminal_restore.hpp"
#include "console/window/window_display.hpp"
#include "could_not.hpp"

namespace lexideck::app {
namespace {

// The terminal display's writer, so both displays leave the same picture behind.
void write_to_standard_output(const console::Console& console) {
  std::fflush(stdout);
  try {
    console::terminal::write_text_screen(console, STDOUT_FILENO);
  } catch (const CouldNot& why) {
    std::cerr << "lexideck: cannot write the screen to the standard output: " << why.what() << '\n';
  }
}

}  // namespace

std::unique_ptr<DisplayOwner> make_display(const Options& options) {
  const bool window = options.display == DisplayKind::window ||
                      (options.display == DisplayKind::automatic &&
                       console::window::display_server_reachable());
  DisplayOwner::Parts parts;
  // Start-up needs no screen: a window that cannot open, a missing terminal or one of an unknown
  // type are refused at the switch to graphics mode, after the start-up report had its say.
  if (window) {
    console::window::WindowOptions window_options;
    window_options.scale = options.scale;
    parts.window = std::make_unique<console::window::WindowDisplay>(window_options);
    parts.write_text_screen = write_to_standard_output;
    parts.hold_last_screen = options.linger;
    // Until the window opens, a start-up report's key wait reads the terminal, if there is one.
    try {
      parts.terminal = console::terminal::TerminalDisplay::open();
    } catch (const CouldNot&) {
    }
  } else {
    try {
      parts.terminal = console::terminal::TerminalDisplay::open();
    } catch (const CouldNot&) {
      // Asked again at the graphics switch, which is where having none ends the program.
      parts.open_terminal = []() -> std::unique_ptr<console::Display> {
        return console::terminal::TerminalDisplay::open();
      };
    }
  }
  // Should the user insist with a second signal while the program is stuck where no display
  // looks at the first, the terminal is given back before the process goes.
  console::set_end_signal_last_resort(console::terminal::restore_terminal_now);
  return std::make_unique<DisplayOwner>(std::move(parts));
}

}  // namespace lexideck::app
