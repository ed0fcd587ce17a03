// The web display: the console's screen on the page's canvas and the keyboard read from the
// page, for the program compiled to WebAssembly.
//
// The page side (web_display.js) keeps the canvas and records key events; this side sends it the
// pixel rows that changed and translates the recorded events into key strings. The waits yield
// to the browser (the program is built with Asyncify), so waiting costs the page nothing.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "console/display.hpp"
#include "console/web/canvas_frame.hpp"
#include "console/web/web_keys.hpp"

namespace lexideck::console::web {

// The page asked the program to end (new data were opened while it ran).
class EndRequested : public std::runtime_error {
 public:
  EndRequested() : std::runtime_error("the page asked the program to end") {}
};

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
  // Moves the page's recorded events into `keys`; true when a key arrived. Throws EndRequested
  // when the page asked for the end.
  bool take_events(KeyQueue& keys);

  CanvasFrame frame_;
  WebKeyTranslator translator_;
  std::vector<std::string> translated_;
};

}  // namespace lexideck::console::web
