// The web display: the console's screen on the page's canvas and the keyboard read from the
// page, for the program compiled to WebAssembly.
//
// The page side (web_display.js) keeps the canvas and records key events; this side sends it the
// pixel rows that changed and translates the recorded events into key strings. The waits yield
// to the browser (the program is built with Asyncify), so waiting costs the page nothing, and so
// does a present that comes after the program has worked for a frame or so without a wait.
//
// When the page asks the program to end (the user opened other data while it ran), the next
// present, poll or wait throws `EndRequested::closed()`, as the window's close button does.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "console/display.hpp"
#include "console/web/canvas_frame.hpp"
#include "console/web/screen_text.hpp"
#include "console/web/web_keys.hpp"

namespace lexideck::console::web {

class WebDisplay final : public Display {
 public:
  // Takes the page's canvas and keyboard; keys typed before are dropped.
  WebDisplay();
  WebDisplay(const WebDisplay&) = delete;
  WebDisplay& operator=(const WebDisplay&) = delete;

  void mode_changed(const Console& console, Mode previous) override;
  void present(const Console& console) override;
  void pump_keys(KeyQueue& keys) override;
  void wait_until(Clock::time_point deadline, KeyQueue& keys) override;
  void discard_pending_input() override;
  void bell() override;
  void program_ended(const Console& console) override;

 private:
  // Moves the page's recorded events into `keys`; true when a key arrived.
  bool take_events(KeyQueue& keys);
  // Sends the rows that changed to the canvas, and the rows whose text changed to the page's
  // live region (at most every tenth of a second, unless `text_now`).
  void show(const Console& console, bool text_now = false);
  // Throws EndRequested when the page asked for the end.
  void end_if_asked();

  CanvasFrame frame_;
  ScreenText text_;
  std::chrono::steady_clock::time_point last_text_{};
  WebKeyTranslator translator_;
  std::vector<std::string> translated_;
  // When the browser last had a turn: the end of the last wait or yield.
  std::chrono::steady_clock::time_point last_turn_ = std::chrono::steady_clock::now();
};

}  // namespace lexideck::console::web
