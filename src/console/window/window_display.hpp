// The window display: the console's 640x480 screen in an SDL window, scaled by a whole number
// with sharp pixels, and the keyboard read from the window.
//
// The window opens when the program leaves start mode and closes when it comes back or ends.
// Closing the window, or a signal the console's watch recorded, is reported by throwing
// `EndRequested` from the next present, poll or wait; the program ends itself.
#pragma once

#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/console.hpp"
#include "console/display.hpp"
#include "console/render.hpp"
#include "console/screen.hpp"
#include "console/window/bell.hpp"
#include "console/window/frame_layout.hpp"
#include "console/window/key_translator.hpp"

namespace lexideck::console::window {

// How frames reach the screen.
enum class Presentation {
  automatic,  // the renderer where drawing is done by a graphics card, else the surface
  renderer,   // SDL's renderer, each present waiting for the display's refresh
  surface,    // the window's own pixels, only changed rows sent: cheap without a graphics card
};

struct WindowOptions {
  // The window is 640x480 times this; 0 picks the largest whole number that fits the desktop.
  int scale = 0;
  Presentation presentation = Presentation::automatic;
};

// A frame read back from the window, as RGB bytes.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel
};

// Empty when SDL's video starts on a display server, or on the driver SDL_VIDEODRIVER names
// (offscreen and dummy too, for tests); otherwise why a window cannot be had. Leaves SDL's
// video as it found it.
std::string video_problem();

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
  void bell() override;
  void program_ended(const Console& console) override;
  // The window's title says how to close it, and any key, a click or the close button does.
  void hold_last_screen(const Console& console, Mode last_mode) override;

  // --- For tests and screenshots ---

  bool is_open() const { return window_ != nullptr; }
  SDL_Window* sdl_window() const { return window_; }
  // The whole-number scale the window was opened with.
  int scale() const { return scale_; }
  // How this window presents (renderer or surface, once open).
  Presentation presentation() const { return presentation_; }
  bool is_fullscreen() const;
  void toggle_fullscreen();
  // Which half of the blink cycle the text screen on show is in.
  BlinkPhase blink_phase() const {
    return blink_hidden_ ? BlinkPhase::glyphs_hidden : BlinkPhase::glyphs_shown;
  }
  // What the window shows now, read back from it (the last frame drawn again if need be).
  std::optional<Capture> capture();

 private:
  // Source rows first to last (inclusive).
  struct Run {
    int first;
    int last;
  };

  void open_window();
  bool open_with_renderer(bool only_hardware);
  bool open_with_surface();
  void set_icon();
  void close_window();
  void shut_down_sdl();
  // Moves what SDL has waiting into `pending_keys_` and acts on window events; throws
  // EndRequested when the window was closed or an end signal is recorded.
  void handle_events();
  void handle_event(const SDL_Event& event);
  // Up to `milliseconds` for the next event; false when none came.
  bool wait_for_event(SDL_Event& event, int milliseconds);
  bool move_pending_keys(KeyQueue& keys);
  // Brings `colours_` up to date with the console and lists the rows that changed in
  // `changed_`; false when nothing did.
  bool refresh_colours(const Console& console, Mode mode);
  // Text mode with blinking cells: puts the other half of the blink cycle into `colours_` when
  // its time has come; false when nothing changed.
  bool turn_blink_if_due();
  // While the last text screen is held: draws or takes away the cursor's underline when its
  // blink calls for it; false when nothing changed.
  bool turn_cursor_if_due(const Console& console);
  void mark_changed(int row);
  // Shows the rows in `changed_` (everything after an expose, a resize or a mode change).
  void show();
  void show_with_renderer();
  // The screen's texture, letterboxed, into the renderer's back buffer.
  void draw_texture();
  void show_with_surface();
  Rect place() const;
  int source_rows() const;

  WindowOptions options_;
  Bell bell_;
  KeyTranslator translator_;
  std::deque<std::string> pending_keys_;
  std::vector<std::string> translated_;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // the window's pixels (surface presentation); may go stale
  bool video_initialised_ = false;
  int x11_connection_ = -1;  // the X server connection the window lives on, -1 elsewhere
  int scale_ = 1;
  Presentation presentation_ = Presentation::automatic;

  std::vector<std::uint8_t> colours_;  // 640x480 colour numbers: the frame the window shows
  std::vector<std::uint32_t> argb_;    // rows of `colours_` on their way to the texture
  std::vector<Run> changed_;
  std::array<std::vector<std::uint8_t>, 2> text_frames_;  // text mode, blinking glyphs shown, hidden
  bool blinking_ = false;      // the text screen on show has blinking cells
  bool blink_hidden_ = false;  // and shows the half of the cycle without them
  bool cursor_held_ = false;   // the held last text screen shows the cursor
  bool cursor_drawn_ = false;  // and it is in `colours_` now
  std::vector<SDL_Rect> update_rects_;
  Mode shown_mode_ = Mode::start;
  std::uint64_t shown_generation_ = 0;
  bool colours_valid_ = false;  // false: take everything from the console at the next present
  bool redraw_ = false;         // the window needs the whole frame again
  bool end_requested_ = false;
  std::chrono::steady_clock::time_point last_event_pump_{};
};

}  // namespace lexideck::console::window
