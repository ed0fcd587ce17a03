// The SDL window display.
#include "console/window/window_display.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <utility>

#include "console/console.hpp"
#include "console/end_request.hpp"
#include "console/icon.hpp"
#include "console/palette.hpp"
#include "console/render.hpp"
#include "console/window/text_cursor.hpp"
#include "console/window/x11_connection.hpp"
#include "could_not.hpp"

namespace lexideck::console::window {
namespace {

constexpr const char* kTitle = "Lexideck";
constexpr const char* kHoldingTitle = "Lexideck - press any key to close";
// The icon the window gives the desktop (which scales it for its task bar and switcher).
constexpr int kIconSize = 64;
// A wait wakes at least this often, so a signal is acted on soon even in a long pause.
constexpr int kLongestWaitMilliseconds = 100;

constexpr std::array<std::uint32_t, kColourCount> make_argb_palette() {
  std::array<std::uint32_t, kColourCount> argb{};
  for (int i = 0; i < kColourCount; ++i) {
    const Rgb c = kPalette[std::size_t(i)];
    argb[std::size_t(i)] = 0xFF000000u | (std::uint32_t(c.red) << 16) |
                           (std::uint32_t(c.green) << 8) | std::uint32_t(c.blue);
  }
  return argb;
}
constexpr std::array<std::uint32_t, kColourCount> kArgb = make_argb_palette();

// Blinking text as on the PC's colour adapters: about twice a second.
constexpr auto kBlinkHalfPeriod = std::chrono::milliseconds(500);

bool blink_hidden_at(std::chrono::steady_clock::time_point time) {
  return (time.time_since_epoch() / kBlinkHalfPeriod) % 2 == 1;
}

std::chrono::steady_clock::duration until_blink_turns(std::chrono::steady_clock::time_point now) {
  return kBlinkHalfPeriod - now.time_since_epoch() % kBlinkHalfPeriod;
}

// Events are looked at no more often than this while the idle wait polls a thousand times a
// second; a key still reaches the program within a frame.
constexpr auto kEventPumpInterval = std::chrono::milliseconds(2);

// OpenGL drivers that draw with the processor: presenting through them costs a good part of a
// core at 60 frames a second, where sending the changed rows to the window costs next to nothing.
bool is_software_rasteriser(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_ACCELERATED) == 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
    if (std::strstr(name, software) != nullptr) return true;
  }
  return false;
}

// Video drivers that need no display server; the program does not pick the window for them.
bool is_headless_driver(const char* name) {
  // KMSDRM draws on the Linux console itself, which the terminal display serves better.
  return name == nullptr || std::strcmp(name, "offscreen") == 0 ||
         std::strcmp(name, "dummy") == 0 || std::strcmp(name, "KMSDRM") == 0;
}

// SDL falls back on its offscreen driver when no display server answers; a window nobody can
// see would leave the program running with no way to reach it. Only a driver asked for by name
// (SDL_VIDEODRIVER, as the tests do) may be one without a display server.
std::string unseen_window_problem() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!is_headless_driver(driver)) return {};
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && asked != nullptr && SDL_strcasecmp(asked, driver) == 0) return {};
  return "cannot open a window: no display server is reachable (is DISPLAY or WAYLAND_DISPLAY set?)";
}

bool environment_set(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != '\0';
}

extern "C" void drop_sdl_log(void*, int, SDL_LogPriority, const char*) {}

// SDL's messages would reach the terminal the program is about to use, ahead of its own words;
// they are shown only when asked for with SDL_LOGGING (which later SDLs read themselves).
void quiet_sdl_log() {
  struct Output {
    SDL_LogOutputFunction function = nullptr;
    void* data = nullptr;
  };
  static const Output sdl_own = [] {
    Output output;
    SDL_LogGetOutputFunction(&output.function, &output.data);
    return output;
  }();
  if (environment_set("SDL_LOGGING")) {
    SDL_LogSetOutputFunction(sdl_own.function, sdl_own.data);
  } else {
    SDL_LogSetOutputFunction(drop_sdl_log, nullptr);
  }
}

// Without XDG_RUNTIME_DIR a Wayland server can be reached only through a WAYLAND_DISPLAY that is
// a path; trying anyway has the Wayland library print its complaint on standard error, which no
// setting of SDL's quiets. Unless a driver is asked for, SDL then tries only the others.
void skip_unreachable_wayland() {
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (environment_set("XDG_RUNTIME_DIR") || (wayland != nullptr && wayland[0] == '/')) {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  } else {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen,dummy");  // SDL_VIDEODRIVER still wins
  }
}

void prepare_sdl_hints() {
  quiet_sdl_log();
  skip_unreachable_wayland();
  // The program's own signal handling; SDL would turn SIGINT into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window's own pixels (the surface presentation, SDL's software renderer) go to the
  // display server as they are; left to itself SDL would route them through OpenGL, the cost
  // those presentations are there to avoid. Where the window has no pixels of its own
  // (Wayland), opening falls back on a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The window must not take the desktop's compositor away, nor stop a screen saver forever.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

}  // namespace

std::string video_problem() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return {};
  prepare_sdl_hints();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return std::string("cannot open a window: ") + SDL_GetError();
  }
  std::string problem = unseen_window_problem();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return problem;
}

bool display_server_reachable() {
  // Without an address of a server there is nothing to try; trying anyway has the Wayland
  // library complain on the terminal the program is about to use.
  if (!environment_set("SDL_VIDEODRIVER") && !environment_set("DISPLAY") &&
      !environment_set("WAYLAND_DISPLAY")) {
    return false;
  }
  const bool was_initialised = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (!was_initialised) {
    prepare_sdl_hints();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  const bool reachable = !is_headless_driver(SDL_GetCurrentVideoDriver());
  if (!was_initialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return reachable;
}

WindowDisplay::WindowDisplay(WindowOptions options)
    : options_(std::move(options)),
      colours_(std::size_t(kScreenWidth) * kScreenHeight, 0),
      argb_(std::size_t(kScreenWidth) * kScreenHeight, kArgb[0]) {}

WindowDisplay::~WindowDisplay() { close_window(); }

// --- Opening and closing ---

void WindowDisplay::open_window() {
  if (window_ != nullptr) return;
  prepare_sdl_hints();
  if (!video_initialised_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw CouldNot(std::string("cannot open a window: ") + SDL_GetError());
    }
    video_initialised_ = true;
  }
  if (std::string problem = unseen_window_problem(); !problem.empty()) {
    close_window();
    throw CouldNot(problem);
  }
  scale_ = options_.scale;
  if (scale_ <= 0) {
    SDL_Rect desktop{};
    scale_ = SDL_GetDisplayUsableBounds(0, &desktop) == 0 ? largest_scale(desktop.w, desktop.h) : 1;
  }
  const Presentation wanted = options_.presentation;
  bool opened = false;
  if (wanted != Presentation::surface) opened = open_with_renderer(wanted == Presentation::automatic);
  if (!opened) opened = open_with_surface();
  // Where the window has no pixels of its own to write, any renderer will do.
  if (!opened && wanted != Presentation::renderer) opened = open_with_renderer(false);
  if (!opened) {
    const std::string why = SDL_GetError();
    close_window();
    throw CouldNot("cannot open a window: " + why);
  }
  set_icon();
  x11_connection_ = x11_connection_of(window_);
  SDL_StartTextInput();
  colours_valid_ = false;
  redraw_ = true;
  translator_.reset();
  pending_keys_.clear();
  last_event_pump_ = {};
}

bool WindowDisplay::open_with_renderer(bool only_hardware) {
  // Hidden and untitled until it is known to be kept, so a window given up for the surface
  // never flashes and is never mistaken for the program's.
  window_ = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale_, kScreenHeight * scale_,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr && !only_hardware) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (renderer_ != nullptr && !(only_hardware && is_software_rasteriser(renderer_))) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    return false;
  }
  SDL_SetWindowTitle(window_, kTitle);
  SDL_ShowWindow(window_);
  presentation_ = Presentation::renderer;
  return true;
}

bool WindowDisplay::open_with_surface() {
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kScreenWidth * scale_, kScreenHeight * scale_, SDL_WINDOW_RESIZABLE);
  if (window_ != nullptr) surface_ = SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  presentation_ = Presentation::surface;
  return true;
}

void WindowDisplay::set_icon() {
  Icon icon = render_icon(kIconSize);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      icon.rgba.data(), icon.size, icon.size, 32, icon.size * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;  // a window without an icon is still the window
  SDL_SetWindowIcon(window_, surface);
  SDL_FreeSurface(surface);
}

void WindowDisplay::close_window() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  surface_ = nullptr;  // belongs to the window
  window_ = nullptr;
  x11_connection_ = -1;
  if (video_initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_initialised_ = false;
  pending_keys_.clear();
}

void WindowDisplay::shut_down_sdl() {
  bell_.close();
  // All of SDL, the helpers it started for itself (its D-Bus connection, say) included.
  SDL_Quit();
}

// --- Display ---

void WindowDisplay::mode_changed(const Console& console, Mode) {
  translator_.set_code_page(console.code_page());
  if (console.mode() != Mode::start) {
    open_window();
    colours_valid_ = false;
    return;
  }
  close_window();
}

void WindowDisplay::present(const Console& console) {
  handle_events();  // keeps the window answering while the program is busy
  if (window_ == nullptr) return;
  if (refresh_colours(console, console.mode()) || redraw_) show();
}

void WindowDisplay::pump_keys(KeyQueue& keys) {
  if (window_ == nullptr) {
    throw_if_end_signalled();
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - last_event_pump_ >= kEventPumpInterval) {
    last_event_pump_ = now;
    handle_events();
  }
  move_pending_keys(keys);
}

void WindowDisplay::wait_until(Clock::time_point deadline, KeyQueue& keys) {
  if (window_ == nullptr) {
    sleep_watching_end_signals(deadline);
    return;
  }
  for (;;) {
    handle_events();
    if (move_pending_keys(keys)) return;
    if (redraw_ && colours_valid_) {
      changed_.clear();
      show();
    } else if (turn_blink_if_due()) {
      show();
    }
    const auto now = std::chrono::steady_clock::now();
    auto left = deadline - now;
    if (left <= Clock::duration::zero()) return;
    if (blinking_ && shown_mode_ == Mode::text) left = std::min(left, until_blink_turns(now));
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    SDL_Event event;
    if (wait_for_event(event, int(std::min<long long>(milliseconds, kLongestWaitMilliseconds)))) {
      handle_event(event);
    }
  }
}

void WindowDisplay::discard_pending_input() {
  if (window_ != nullptr) {
    handle_events();
    translator_.reset();
  }
  pending_keys_.clear();
}

void WindowDisplay::bell() { bell_.ring(); }

void WindowDisplay::program_ended(const Console&) {
  close_window();
  shut_down_sdl();
}

void WindowDisplay::hold_last_screen(const Console& console, Mode last_mode) {
  if (window_ == nullptr || last_mode == Mode::start) return;
  // Keys typed before the end are not the user's answer to the picture they have not seen.
  // They go before the title asks for a key: one typed once it has is never lost, however
  // late this gets to run.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  pending_keys_.clear();
  translator_.reset();
  SDL_SetWindowTitle(window_, kHoldingTitle);
  refresh_colours(console, last_mode);
  // The text mode's cursor shows again once the program has ended, where it left it.
  cursor_held_ = last_mode == Mode::text && shown_mode_ == Mode::text;
  cursor_drawn_ = false;
  turn_cursor_if_due(console);
  show();
  for (;;) {
    // A signal ends the hold; the program acts on it as it ends.
    if (recorded_end_signal() != 0) break;
    const auto now = std::chrono::steady_clock::now();
    auto timeout = std::chrono::milliseconds(kLongestWaitMilliseconds);
    if (blinking_ && shown_mode_ == Mode::text) {
      timeout = std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(until_blink_turns(now)));
    }
    if (cursor_held_) {
      timeout = std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(until_text_cursor_turns(now)));
    }
    SDL_Event event;
    if (wait_for_event(event, int(timeout.count()))) {
      if ((event.type == SDL_KEYDOWN && event.key.repeat == 0) ||
          event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_QUIT) {
        break;
      }
      handle_event(event);  // redraws after an expose, a resize or Alt+Enter
      pending_keys_.clear();
      if (std::exchange(end_requested_, false)) break;  // the close button
    }
    if (redraw_) {
      changed_.clear();
      show();
      continue;
    }
    changed_.clear();
    bool changed = turn_blink_if_due();
    if (changed) cursor_drawn_ = false;  // the other half of the blink came without it
    changed = turn_cursor_if_due(console) || changed;
    if (changed) show();
  }
  // The window shows the program's last screen again, as the model has it, until it closes.
  if (cursor_drawn_) {
    changed_.clear();
    cursor_drawn_ = false;
    const std::vector<std::uint8_t>& frame = text_frames_[blink_hidden_ ? 1 : 0];
    std::copy(frame.begin(), frame.end(), colours_.begin());
    changed_.push_back(Run{0, kTextRows * kCellHeight - 1});
    show();
  }
  cursor_held_ = false;
}

bool WindowDisplay::turn_cursor_if_due(const Console& console) {
  if (!cursor_held_) return false;
  const bool wanted = text_cursor_shown_at(std::chrono::steady_clock::now());
  if (wanted == cursor_drawn_) return false;
  cursor_drawn_ = wanted;
  int first = 0;
  if (wanted) {
    first = draw_text_cursor(colours_, console);
  } else {
    // The frame as it is without the cursor, on the underline's lines.
    const std::vector<std::uint8_t>& frame = text_frames_[blink_hidden_ ? 1 : 0];
    first = std::clamp(console.cursor_row(), 1, kTextRows) * kCellHeight - kCellHeight + kCursorFirstLine;
    const auto begin = std::ptrdiff_t(first) * kScreenWidth;
    const auto end = std::ptrdiff_t(first + kCursorLastLine - kCursorFirstLine + 1) * kScreenWidth;
    std::copy(frame.begin() + begin, frame.begin() + end, colours_.begin() + begin);
  }
  for (int y = first; y <= first + kCursorLastLine - kCursorFirstLine; ++y) mark_changed(y);
  return true;
}

// --- Input ---

// SDL 2.26's own wait can return on its timeout with the window left marked as the one to wake
// it. The next event SDL queues (a key, or the window's own hiding as it closes) then sends a
// wake-up message to the window over SDL's second connection to the X server, and the server
// may take that connection's request after the first one's destruction of the window: BadWindow,
// and Xlib's default error handler ends the program with status 1 as it closes its window. On
// X11 the wait is therefore this one, as SDL's own would be without the wake-up: SDL takes what
// has arrived, then the wait sleeps on the connection. Elsewhere SDL's wait wakes no window.
bool WindowDisplay::wait_for_event(SDL_Event& event, int milliseconds) {
  if (x11_connection_ < 0) return SDL_WaitEventTimeout(&event, milliseconds) != 0;
  if (SDL_PollEvent(&event) != 0) return true;
  wait_readable(x11_connection_, milliseconds);
  return SDL_PollEvent(&event) != 0;
}

void WindowDisplay::handle_events() {
  SDL_Event event;
  while (window_ != nullptr && SDL_PollEvent(&event)) handle_event(event);
  if (end_requested_) {
    // Asked once: the program's cleanup that follows closes the window.
    end_requested_ = false;
    throw EndRequested::closed();
  }
  throw_if_end_signalled();
}

void WindowDisplay::handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      end_requested_ = true;
      return;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          end_requested_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          surface_ = nullptr;  // the window's pixels are made anew at the new size
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      colours_valid_ = false;  // the texture lost what it held: send it everything again
      redraw_ = true;
      break;
    default:
      break;
  }
  translated_.clear();
  if (translator_.translate(event, translated_) == KeyTranslator::Action::toggle_fullscreen) {
    toggle_fullscreen();
  }
  for (std::string& key : translated_) pending_keys_.push_back(std::move(key));
}

bool WindowDisplay::move_pending_keys(KeyQueue& keys) {
  const bool any = !pending_keys_.empty();
  while (!pending_keys_.empty()) {
    keys.push(std::move(pending_keys_.front()));
    pending_keys_.pop_front();
  }
  return any;
}

// --- Output ---

int WindowDisplay::source_rows() const {
  return shown_mode_ == Mode::graphics ? kScreenHeight : kTextRows * kCellHeight;
}

void WindowDisplay::mark_changed(int row) {
  if (!changed_.empty() && changed_.back().last == row - 1) {
    changed_.back().last = row;
  } else {
    changed_.push_back(Run{row, row});
  }
}

bool WindowDisplay::refresh_colours(const Console& console, Mode mode) {
  const Screen& screen = console.screen();
  changed_.clear();
  if (colours_valid_ && mode == shown_mode_ && screen.generation() == shown_generation_) {
    return turn_blink_if_due();
  }
  if (mode != shown_mode_) redraw_ = true;  // the picture's height and its black bars change
  if (mode == Mode::graphics) {
    const bool all = !colours_valid_ || shown_mode_ != Mode::graphics;
    for (int y = 0; y < kScreenHeight; ++y) {
      if (!all && screen.pixel_row_generation(y) <= shown_generation_) continue;
      const auto row = screen.pixel_row(y);
      std::copy(row.begin(), row.end(), colours_.begin() + std::ptrdiff_t(y) * kScreenWidth);
      mark_changed(y);
    }
  } else {
    // Text mode changes seldom; drawing it whole keeps this simple. Both halves of the blink
    // cycle are drawn, so that a wait can turn from one to the other without the console.
    blinking_ = any_cell_blinks(console);
    blink_hidden_ = blinking_ && blink_hidden_at(std::chrono::steady_clock::now());
    text_frames_[0] = render_colours(console, BlinkPhase::glyphs_shown).colours;
    if (blinking_) {
      text_frames_[1] = render_colours(console, BlinkPhase::glyphs_hidden).colours;
    }
    const std::vector<std::uint8_t>& frame = text_frames_[blink_hidden_ ? 1 : 0];
    std::copy(frame.begin(), frame.end(), colours_.begin());
    changed_.push_back(Run{0, kTextRows * kCellHeight - 1});
  }
  shown_mode_ = mode;
  shown_generation_ = screen.generation();
  colours_valid_ = true;
  return !changed_.empty();
}

bool WindowDisplay::turn_blink_if_due() {
  if (!blinking_ || shown_mode_ != Mode::text || !colours_valid_) return false;
  const bool hidden = blink_hidden_at(std::chrono::steady_clock::now());
  if (hidden == blink_hidden_) return false;
  blink_hidden_ = hidden;
  const std::vector<std::uint8_t>& frame = text_frames_[hidden ? 1 : 0];
  std::copy(frame.begin(), frame.end(), colours_.begin());
  changed_.assign(1, Run{0, kTextRows * kCellHeight - 1});
  return true;
}

Rect WindowDisplay::place() const {
  int width = 0;
  int height = 0;
  if (renderer_ != nullptr) {
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) SDL_GetWindowSize(window_, &width, &height);
  } else if (surface_ != nullptr) {
    width = surface_->w;
    height = surface_->h;
  }
  return frame_rect(width, height, kScreenWidth, source_rows());
}

void WindowDisplay::show() {
  if (presentation_ == Presentation::renderer) {
    show_with_renderer();
  } else {
    show_with_surface();
  }
  changed_.clear();
  redraw_ = false;
}

void WindowDisplay::show_with_renderer() {
  for (const Run& run : changed_) {
    const std::size_t begin = std::size_t(run.first) * kScreenWidth;
    const std::size_t end = std::size_t(run.last + 1) * kScreenWidth;
    for (std::size_t i = begin; i < end; ++i) argb_[i] = kArgb[colours_[i] & 15u];
    const SDL_Rect rows{0, run.first, kScreenWidth, run.last - run.first + 1};
    SDL_UpdateTexture(texture_, &rows, &argb_[begin], kScreenWidth * int(sizeof(std::uint32_t)));
  }
  // A renderer's picture must be drawn whole for every present.
  draw_texture();
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::draw_texture() {
  const Rect at = place();
  const SDL_Rect source{0, 0, kScreenWidth, source_rows()};
  const SDL_Rect target{at.x, at.y, at.width, at.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, &source, &target);
}

void WindowDisplay::show_with_surface() {
  if (surface_ == nullptr) {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return;
    redraw_ = true;
  }
  const Rect at = place();
  const int bytes = surface_->format->BytesPerPixel;
  const Uint32 black = SDL_MapRGB(surface_->format, 0, 0, 0);
  if (at.width % kScreenWidth != 0 || bytes < 2 || bytes > 4) {
    // A window smaller than the picture (or an odd pixel format): SDL scales and converts.
    const int pixels = kScreenWidth * source_rows();
    for (int i = 0; i < pixels; ++i) argb_[std::size_t(i)] = kArgb[colours_[std::size_t(i)] & 15u];
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        argb_.data(), kScreenWidth, source_rows(), 32, kScreenWidth * 4, SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr) return;
    SDL_FillRect(surface_, nullptr, black);
    SDL_Rect target{at.x, at.y, at.width, at.height};
    SDL_BlitScaled(source, nullptr, surface_, &target);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window_);
    return;
  }
  if (redraw_) {
    SDL_FillRect(surface_, nullptr, black);
    changed_.assign(1, Run{0, source_rows() - 1});
  }
  if (changed_.empty()) return;

  const int scale = at.width / kScreenWidth;
  std::array<Uint32, kColourCount> pixel_of{};
  for (int c = 0; c < kColourCount; ++c) {
    const Rgb rgb = kPalette[std::size_t(c)];
    pixel_of[std::size_t(c)] = SDL_MapRGB(surface_->format, rgb.red, rgb.green, rgb.blue);
  }
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;
  auto* pixels = static_cast<std::uint8_t*>(surface_->pixels);
  const auto pitch = std::size_t(surface_->pitch);
  const std::size_t row_bytes = std::size_t(at.width) * std::size_t(bytes);
  for (const Run& run : changed_) {
    for (int y = run.first; y <= run.last; ++y) {
      std::uint8_t* line = pixels + std::size_t(at.y + y * scale) * pitch +
                           std::size_t(at.x) * std::size_t(bytes);
      const std::uint8_t* source = &colours_[std::size_t(y) * kScreenWidth];
      if (bytes == 4) {
        // Surface memory is 4-byte aligned in rows and has no declared type.
        auto* out = reinterpret_cast<Uint32*>(line);
        for (int x = 0; x < kScreenWidth; ++x) {
          const Uint32 value = pixel_of[source[x] & 15u];
          for (int r = 0; r < scale; ++r) *out++ = value;
        }
      } else {
        // SDL keeps narrower pixels in the low bytes of the value, in the machine's order.
        std::uint8_t* out = line;
        for (int x = 0; x < kScreenWidth; ++x) {
          const Uint32 value = pixel_of[source[x] & 15u];
          for (int r = 0; r < scale; ++r, out += bytes) {
            for (int b = 0; b < bytes; ++b) {
              const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? b : bytes - 1 - b;
              out[b] = std::uint8_t(value >> (8 * shift));
            }
          }
        }
      }
      for (int r = 1; r < scale; ++r) std::memcpy(line + std::size_t(r) * pitch, line, row_bytes);
    }
  }
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (redraw_) {
    SDL_UpdateWindowSurface(window_);
    return;
  }
  std::vector<SDL_Rect>& rects = update_rects_;
  rects.clear();
  for (const Run& run : changed_) {
    rects.push_back(SDL_Rect{at.x, at.y + run.first * scale, at.width, (run.last - run.first + 1) * scale});
  }
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
}

bool WindowDisplay::is_fullscreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowDisplay::toggle_fullscreen() {
  if (window_ == nullptr) return;
  SDL_SetWindowFullscreen(window_, is_fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  surface_ = nullptr;
  redraw_ = true;
}

std::optional<Capture> WindowDisplay::capture() {
  if (window_ == nullptr || !colours_valid_) return std::nullopt;
  Capture capture;
  if (presentation_ == Presentation::renderer) {
    // The back buffer is read before it is presented, which every renderer allows.
    draw_texture();
    if (SDL_GetRendererOutputSize(renderer_, &capture.width, &capture.height) != 0) return std::nullopt;
    capture.rgb.resize(std::size_t(capture.width) * std::size_t(capture.height) * 3);
    const int status = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24,
                                            capture.rgb.data(), capture.width * 3);
    SDL_RenderPresent(renderer_);
    if (status != 0) return std::nullopt;
    return capture;
  }
  if (surface_ == nullptr || redraw_) {
    changed_.clear();
    redraw_ = true;
    show();
  }
  if (surface_ == nullptr) return std::nullopt;
  capture.width = surface_->w;
  capture.height = surface_->h;
  capture.rgb.resize(std::size_t(capture.width) * std::size_t(capture.height) * 3);
  if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return std::nullopt;
  const int status = SDL_ConvertPixels(capture.width, capture.height, surface_->format->format,
                                       surface_->pixels, surface_->pitch, SDL_PIXELFORMAT_RGB24,
                                       capture.rgb.data(), capture.width * 3);
  if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  if (status != 0) return std::nullopt;
  return capture;
}

}  // namespace lexideck::console::window
