// The display owner: hands each call to the display serving the console's mode.
#include "app/display_owner.hpp"

#include <utility>

#include "console/end_request.hpp"
#include "could_not.hpp"

namespace lexideck::app {

DisplayOwner::DisplayOwner(Parts parts)
    : terminal_(std::move(parts.terminal)),
      window_(std::move(parts.window)),
      open_terminal_(std::move(parts.open_terminal)),
      write_text_screen_(std::move(parts.write_text_screen)),
      hold_last_screen_(parts.hold_last_screen) {}

// The window goes before the terminal, which gets back the screen the window was started from.
DisplayOwner::~DisplayOwner() { window_.reset(); }

console::Display* DisplayOwner::open_terminal() {
  if (!terminal_ && open_terminal_) {
    try {
      terminal_ = std::exchange(open_terminal_, nullptr)();
    } catch (const CouldNot& why) {
      throw console::EndRequested::display_lost(why.what());
    }
  }
  return terminal_.get();
}

console::Display* DisplayOwner::serving() {
  if (mode_ != console::Mode::start && window_) return window_.get();
  return terminal_.get();
}

template <typename Call>
void DisplayOwner::forward(console::Display& display, Call call) {
  try {
    call(display);
  } catch (const console::EndRequested&) {
    hold_last_screen_ = false;
    throw;
  }
}

void DisplayOwner::mode_changed(const console::Console& console, console::Mode previous) {
  mode_ = console.mode();
  if (!window_) {
    console::Display* display = mode_ == console::Mode::start ? terminal_.get() : open_terminal();
    if (display != nullptr) display->mode_changed(console, previous);
    return;
  }
  holding_ = mode_ == console::Mode::start && hold_last_screen_;
  if (holding_) {
    // The window stays open on what it showed; it is told at the end.
    held_mode_ = previous;
  } else {
    // The terminal keeps its own screen while the window shows the others.
    window_->mode_changed(console, previous);
  }
  // The program's last words stay where the user started it, as they do without a window.
  if (mode_ == console::Mode::start && previous == console::Mode::text && write_text_screen_) {
    write_text_screen_(console);
  }
}

void DisplayOwner::present(const console::Console& console) {
  if (console::Display* display = serving()) {
    forward(*display, [&](console::Display& d) { d.present(console); });
  } else {
    console::throw_if_end_signalled();
  }
}

void DisplayOwner::pump_keys(console::KeyQueue& keys) {
  if (console::Display* display = serving()) {
    forward(*display, [&](console::Display& d) { d.pump_keys(keys); });
  } else {
    console::throw_if_end_signalled();
  }
}

void DisplayOwner::wait_until(console::Clock::time_point deadline, console::KeyQueue& keys) {
  if (console::Display* display = serving()) {
    forward(*display, [&](console::Display& d) { d.wait_until(deadline, keys); });
  } else {
    console::sleep_watching_end_signals(deadline);
  }
}

void DisplayOwner::discard_pending_input() {
  if (console::Display* display = serving()) display->discard_pending_input();
}

void DisplayOwner::bell() {
  if (console::Display* display = serving()) display->bell();
}

void DisplayOwner::program_ended(const console::Console& console) {
  if (window_) {
    if (std::exchange(holding_, false) && hold_last_screen_) {
      window_->hold_last_screen(console, held_mode_);
    }
    window_->program_ended(console);
  }
  if (terminal_) terminal_->program_ended(console);
}

}  // namespace lexideck::app
