// The window display: the console's 640x480 screen in an SDL window, scaled by a whole number
// with sharp pixels, and the keyboard read from the window.
//
// The window opens when the program leaves start mode (so a start-up report still goes to the
// terminal the program was started from) and closes when it comes back or ends; the text screen
// the program leaves behind is then written to the standard output. Closing the window, SIGTERM
// and SIGHUP end the program.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/display.hpp"
#include "console/window/bell.hpp"
#include "console/window/frame_layout.hpp"
#include "console/window/key_translator.hpp"

namespace lexideck::console::window {

// The window could not be opened (no display server, no renderer).
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why the window asks the program to end.
struct EndRequest {
  int signal_number = 0;  // 0: the close button (or the window manager's close)
};

struct WindowOptions {
  // The window is 640x480 times this; 0 picks the largest whole number that fits the desktop.
  int scale = 0;
  // Writes the text screen the program leaves to the standard output; run after the window has
  // closed. Empty: nothing is written.
  std::function<void(const Console&)> write_text_screen;
  // Ends the program after the window has closed because the user closed it or a signal came.
  // Empty: exit status 0 for the close button, the signal's own ending for a signal.
  std::function<void(EndRequest)> end_program;
};

// A frame read back from the window, as RGB bytes.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel
};

// True when SDL finds a real display server (X11 or Wayland, not the offscreen or dummy
// drivers). Leaves SDL's video as it found it.
bool display_server_reachable();

class WindowDisplay final : public Display {
 public:
  explicit WindowDisplay(WindowOptions options = {});
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;
  ~WindowDisplay() override;

  void mode_changed(const Console& console, Mode previous) override;
  void present(const Console& console) override;
  void pump_keys(KeyQueue& keys) override;
  void wait_until(Clock::time_point deadline, KeyQueue& keys) override;
  void discard_pending_input() override;
  void bell() override { bell_.ring(); }
  void program_ended(const Console& console) override;

  // --- For tests and screenshots ---

  bool is_open() const { return window_ != nullptr; }
  SDL_Window* sdl_window() const { return window_; }
  // The whole-number scale the window was opened with.
  int scale() const { return scale_; }
  bool is_fullscreen() const;
  void toggle_fullscreen();
  // Draws the last presented frame again and reads it back as the window shows it.
  std::optional<Capture> capture();

 private:
  void open_window();
  void close_window();
  void install_signal_handlers();
  void restore_signal_handlers();
  // Moves what SDL has waiting into `pending_keys_` and acts on window events.
  void handle_events();
  void handle_event(const SDL_Event& event);
  void end_if_asked();
  bool move_pending_keys(KeyQueue& keys);
  // Brings the frame buffer and texture up to date; true when anything changed.
  bool update_frame(const Console& console);
  void upload_rows(int first, int last);
  void draw();
  void show();

  WindowOptions options_;
  Bell bell_;
  KeyTranslator translator_;
  std::deque<std::string> pending_keys_;
  std::vector<std::string> translated_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool video_initialised_ = false;
  bool signals_installed_ = false;
  int scale_ = 1;

  const Console* console_ = nullptr;  // the console last seen, for an end the window asks for
  std::vector<std::uint32_t> frame_;  // ARGB8888, 640x480: what the texture holds
  Mode shown_mode_{};
  std::uint64_t shown_generation_ = 0;
  bool frame_valid_ = false;    // false: convert everything at the next present
  bool texture_valid_ = false;  // false: upload everything at the next present
  bool redraw_ = false;         // the window needs the frame again (exposed, resized)
  bool end_requested_ = false;
  int end_signal_ = 0;
};

}  // namespace lexideck::console::window
