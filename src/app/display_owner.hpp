// The displays the program runs on, behind one `Display`: the terminal it was started from
// serves start mode (the start-up report and its key wait), and the window, when there is one,
// the graphics and text modes. Without a window the terminal serves every mode.
//
// The owner is where the program's ending meets the displays: what the window leaves behind
// (the last text screen) goes to the standard output here, and the window keeps its last
// screen on show after the program's own end until the user dismisses it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "console/console.hpp"
#include "console/display.hpp"

namespace lexideck::app {

class DisplayOwner final : public console::Display {
 public:
  // Opens the terminal display; throws CouldNot, saying why, when there is none.
  using TerminalOpener = std::function<std::unique_ptr<console::Display>()>;
  // Writes the text screen the program leaves in the window to the standard output.
  using TextScreenWriter = std::function<void(const console::Console&)>;

  struct Parts {
    std::unique_ptr<console::Display> terminal;  // may be empty: no terminal (yet)
    std::unique_ptr<console::Display> window;    // empty: the terminal serves every mode
    // Asked once for a terminal when `terminal` is empty and the switch to graphics mode without
    // a window needs one; when it gives none, the program ends (EndRequested with its reason).
    TerminalOpener open_terminal;
    TextScreenWriter write_text_screen;  // used only with a window
    // At the program's own end the window keeps its last screen until the user is done with it
    // (not when the end was asked for: the close button, a signal, a lost terminal).
    bool hold_last_screen = false;
  };

  explicit DisplayOwner(Parts parts);
  ~DisplayOwner() override;
  DisplayOwner(const DisplayOwner&) = delete;
  DisplayOwner& operator=(const DisplayOwner&) = delete;

  void mode_changed(const console::Console& console, console::Mode previous) override;
  void present(const console::Console& console) override;
  void pump_keys(console::KeyQueue& keys) override;
  void wait_until(console::Clock::time_point deadline, console::KeyQueue& keys) override;
  void discard_pending_input() override;
  void bell() override;
  void program_ended(const console::Console& console) override;

  bool has_window() const { return window_ != nullptr; }

 private:
  // The display serving the mode the console is in now; null when there is none.
  console::Display* serving();
  // The terminal, opened now if it has not been.
  console::Display* open_terminal();
  // Runs a call on `display`; an end asked for on the way means no holding the last screen.
  template <typename Call>
  void forward(console::Display& display, Call call);

  std::unique_ptr<console::Display> terminal_;
  std::unique_ptr<console::Display> window_;
  TerminalOpener open_terminal_;
  TextScreenWriter write_text_screen_;
  console::Mode mode_ = console::Mode::start;
  bool hold_last_screen_;
  bool holding_ = false;  // back in start mode with the window kept open on `held_mode_`
  console::Mode held_mode_ = console::Mode::start;
};

}  // namespace lexideck::app
