// The SDL window display.
#include "console/window/window_display.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "console/console.hpp"
#include "console/palette.hpp"
#include "console/render.hpp"

namespace lexideck::console::window {
namespace {

constexpr const char* kTitle = "Lexideck";
// A wait wakes at least this often, so a signal is acted on soon even in a long pause.
constexpr int kLongestWaitMilliseconds = 100;

volatile std::sig_atomic_t g_signal = 0;
constexpr std::array kEndSignals{SIGTERM, SIGHUP};
std::array<struct sigaction, kEndSignals.size()> g_previous_actions{};

extern "C" void note_signal(int signal_number) { g_signal = signal_number; }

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

int source_height(Mode mode) { return mode == Mode::graphics ? kScreenHeight : kTextRows * kCellHeight; }

// Video drivers that need no display server; the program does not pick the window for them.
bool is_headless_driver(const char* name) {
  return name == nullptr || std::strcmp(name, "offscreen") == 0 ||
         std::strcmp(name, "dummy") == 0 || std::strcmp(name, "evdev") == 0 ||
         std::strcmp(name, "KMSDRM") == 0;
}

void prepare_sdl_hints() {
  // The program's own signal handling; SDL would turn SIGINT into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // The window must not take the desktop's compositor away, nor stop a screen saver forever.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

}  // namespace

bool display_server_reachable() {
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
    : options_(std::move(options)), frame_(std::size_t(kScreenWidth) * kScreenHeight, kArgb[0]) {}

WindowDisplay::~WindowDisplay() { close_window(); }

// --- Opening and closing ---

void WindowDisplay::open_window() {
  if (window_ != nullptr) return;
  prepare_sdl_hints();
  if (!video_initialised_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw WindowError(std::string("cannot open a window: ") + SDL_GetError());
    }
    video_initialised_ = true;
  }
  scale_ = options_.scale;
  if (scale_ <= 0) {
    SDL_Rect desktop{};
    scale_ = SDL_GetDisplayUsableBounds(0, &desktop) == 0 ? largest_scale(desktop.w, desktop.h) : 1;
  }
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kFrameWidth * scale_, kFrameHeight * scale_,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    const std::string why = SDL_GetError();
    close_window();
    throw WindowError("cannot open a window: " + why);
  }
  // Presenting waits for the display's refresh where the driver can; without that the console
  // still presents at most 60 times a second.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
  }
  if (texture_ == nullptr) {
    const std::string why = SDL_GetError();
    close_window();
    throw WindowError("cannot draw in the window: " + why);
  }
  SDL_StartTextInput();
  install_signal_handlers();
  frame_valid_ = false;
  texture_valid_ = false;
  redraw_ = true;
  translator_.reset();
  pending_keys_.clear();
}

void WindowDisplay::close_window() {
  restore_signal_handlers();
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (video_initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_initialised_ = false;
  pending_keys_.clear();
}

void WindowDisplay::install_signal_handlers() {
  if (signals_installed_) return;
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &action, &g_previous_actions[i]);
  }
  signals_installed_ = true;
}

void WindowDisplay::restore_signal_handlers() {
  if (!signals_installed_) return;
  for (std::size_t i = 0; i < kEndSignals.size(); ++i) {
    sigaction(kEndSignals[i], &g_previous_actions[i], nullptr);
  }
  signals_installed_ = false;
}

// --- Display ---

void WindowDisplay::mode_changed(const Console& console, Mode previous) {
  console_ = &console;
  if (console.mode() != Mode::start) {
    open_window();
    frame_valid_ = false;
    return;
  }
  close_window();
  if (previous == Mode::text && options_.write_text_screen) options_.write_text_screen(console);
}

void WindowDisplay::present(const Console& console) {
  console_ = &console;
  if (window_ == nullptr) return;
  handle_events();  // keeps the window answering while the program is busy
  if (update_frame(console) || redraw_) show();
}

void WindowDisplay::pump_keys(KeyQueue& keys) {
  if (window_ == nullptr) return;
  handle_events();
  move_pending_keys(keys);
}

void WindowDisplay::wait_until(Clock::time_point deadline, KeyQueue& keys) {
  if (window_ == nullptr) {
    std::this_thread::sleep_until(deadline);
    return;
  }
  for (;;) {
    handle_events();
    if (move_pending_keys(keys) || window_ == nullptr) return;
    if (redraw_ && texture_valid_) show();
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, int(std::min<long long>(milliseconds, kLongestWaitMilliseconds)))) {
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

void WindowDisplay::program_ended(const Console& console) {
  console_ = &console;
  close_window();
}

// --- Input ---

void WindowDisplay::handle_events() {
  SDL_Event event;
  while (window_ != nullptr && SDL_PollEvent(&event)) handle_event(event);
  end_if_asked();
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
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      texture_valid_ = false;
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

void WindowDisplay::end_if_asked() {
  const int signal_number = g_signal;
  if (!end_requested_ && signal_number == 0) return;
  end_requested_ = false;
  g_signal = 0;
  // As the program's own end: the window goes, the text screen it leaves reaches the terminal.
  const Mode mode = console_ != nullptr ? console_->mode() : Mode::start;
  close_window();
  if (mode == Mode::text && console_ != nullptr && options_.write_text_screen) {
    options_.write_text_screen(*console_);
  }
  std::fflush(stdout);
  if (options_.end_program) {
    options_.end_program(EndRequest{signal_number});
    return;
  }
  if (signal_number != 0) {
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
  }
  std::exit(0);
}

// --- Output ---

bool WindowDisplay::update_frame(const Console& console) {
  const Screen& screen = console.screen();
  const Mode mode = console.mode();
  if (frame_valid_ && mode == shown_mode_ && screen.generation() == shown_generation_) {
    if (!texture_valid_) upload_rows(0, kScreenHeight - 1);
    return false;
  }
  int first = kScreenHeight;
  int last = -1;
  if (mode == Mode::graphics) {
    for (int y = 0; y < kScreenHeight; ++y) {
      if (frame_valid_ && shown_mode_ == Mode::graphics &&
          screen.pixel_row_generation(y) <= shown_generation_) {
        continue;
      }
      const auto row = screen.pixel_row(y);
      std::uint32_t* out = &frame_[std::size_t(y) * kScreenWidth];
      for (int x = 0; x < kScreenWidth; ++x) out[x] = kArgb[row[std::size_t(x)] & 15u];
      first = std::min(first, y);
      last = y;
    }
  } else {
    // Text mode is shown only for a moment at the end; drawing it whole keeps this simple.
    const Raster raster = render_colours(console);
    for (std::size_t i = 0; i < raster.colours.size(); ++i) frame_[i] = kArgb[raster.colours[i] & 15u];
    first = 0;
    last = raster.height - 1;
  }
  shown_mode_ = mode;
  shown_generation_ = screen.generation();
  frame_valid_ = true;
  if (!texture_valid_) {
    first = 0;
    last = kScreenHeight - 1;
  }
  if (last >= first) upload_rows(first, last);
  return last >= first;
}

void WindowDisplay::upload_rows(int first, int last) {
  const SDL_Rect band{0, first, kScreenWidth, last - first + 1};
  if (SDL_UpdateTexture(texture_, &band, &frame_[std::size_t(first) * kScreenWidth],
                        kScreenWidth * int(sizeof(std::uint32_t))) == 0) {
    texture_valid_ = texture_valid_ || (first == 0 && last == kScreenHeight - 1);
  }
}

void WindowDisplay::draw() {
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) {
    SDL_GetWindowSize(window_, &width, &height);
  }
  const int rows = source_height(shown_mode_);
  const Rect place = frame_rect(width, height, kScreenWidth, rows);
  const SDL_Rect source{0, 0, kScreenWidth, rows};
  const SDL_Rect target{place.x, place.y, place.width, place.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, &source, &target);
}

void WindowDisplay::show() {
  draw();
  SDL_RenderPresent(renderer_);
  redraw_ = false;
}

bool WindowDisplay::is_fullscreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowDisplay::toggle_fullscreen() {
  if (window_ == nullptr) return;
  SDL_SetWindowFullscreen(window_, is_fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  redraw_ = true;
}

std::optional<Capture> WindowDisplay::capture() {
  if (window_ == nullptr || !texture_valid_) return std::nullopt;
  draw();
  Capture capture;
  if (SDL_GetRendererOutputSize(renderer_, &capture.width, &capture.height) != 0) return std::nullopt;
  capture.rgb.resize(std::size_t(capture.width) * std::size_t(capture.height) * 3);
  const int status = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24,
                                          capture.rgb.data(), capture.width * 3);
  SDL_RenderPresent(renderer_);
  redraw_ = false;
  if (status != 0) return std::nullopt;
  return capture;
}

}  // namespace lexideck::console::window
