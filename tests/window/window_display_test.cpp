// The window display under SDL's offscreen video driver: the frame read back from the window is
// the console's surface pixel for pixel, keys pushed as SDL events reach the key queue as key
// strings, and the window opens, closes and ends the program when it should.
#include "console/window/window_display.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "charset/code_page.hpp"
#include "console/console.hpp"
#include "console/font.hpp"
#include "console/end_request.hpp"
#include "console/palette.hpp"
#include "console/render.hpp"
#include "could_not.hpp"

namespace lexideck::console::window {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // No OpenGL unless a test asks for it: its driver leaves allocations behind that
    // LeakSanitizer would lay at the tests' door. SDL's software renderer is no graphics card,
    // so the window takes the surface presentation, as on a machine without one.
    setenv("SDL_RENDER_DRIVER", "software", 1);  // the environment outlives SDL_Quit
  }

  static WindowOptions options(int scale) {
    WindowOptions o;
    o.scale = scale;
    return o;
  }

  SystemClock clock;
};

// Every pixel of the capture against the raster at `scale`, placed at (left, top); outside it,
// black. Reports the first few differences.
::testing::AssertionResult shows(const Capture& capture, const Raster& raster, int scale, int left,
                                 int top) {
  int differences = 0;
  std::string report;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      const int sx = (x - left) / scale;
      const int sy = (y - top) / scale;
      const bool inside = x >= left && y >= top && sx < raster.width && sy < raster.height;
      const Rgb want = inside ? palette_colour(raster.colours[std::size_t(sy * raster.width + sx)])
                              : Rgb{0, 0, 0};
      const std::uint8_t* got = &capture.rgb[std::size_t(y * capture.width + x) * 3];
      if (got[0] != want.red || got[1] != want.green || got[2] != want.blue) {
        if (++differences <= 5) {
          report += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
      }
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " pixels differ, first at" << report;
}

// A screen that uses every colour, glyphs, lines in all directions and a scrolled viewport.
void draw_test_picture(Console& console) {
  console.set_colour(1);
  console.draw_line(1, 50, 640, 50);
  console.set_colour(7);
  console.move_cursor(1, 1);
  console.print_line("               Lexideck ver.1.0 \x01\x02\xB0\xB1\xB2\xDB");
  for (int colour = 0; colour < 16; ++colour) {
    console.set_colour(colour);
    console.move_cursor(6 + colour / 4, 1 + (colour % 4) * 20);
    console.print_text("colour " + std::to_string(colour));
    console.draw_line(colour * 40, 300, colour * 40 + 39, 479);
  }
  console.set_colour(14);
  console.draw_line(639, 0, 0, 479);
}

TEST_F(WindowTest, FrameIsTheSurfacePixelForPixel) {
  struct Case {
    Presentation presentation;
    const char* renderer;  // the SDL render driver; empty: the one SDL picks
    int scale;
  };
  std::vector<Case> cases{
      {Presentation::renderer, "software", 1}, {Presentation::renderer, "software", 3},
      {Presentation::surface, "", 1},          {Presentation::surface, "", 2},
      {Presentation::surface, "", 3},
  };
#ifndef __SANITIZE_ADDRESS__
  // The OpenGL renderer SDL picks on a desktop (here through the offscreen driver's EGL). Its
  // driver leaves allocations behind that LeakSanitizer would lay at this test's door.
  cases.push_back({Presentation::renderer, "", 1});
  cases.push_back({Presentation::renderer, "", 2});
#endif
  for (const Case& c : cases) {
    const int scale = c.scale;
    SCOPED_TRACE(std::string(c.presentation == Presentation::renderer ? "renderer '" : "surface '") +
                 c.renderer + "', scale " + std::to_string(scale));
    setenv("SDL_RENDER_DRIVER", c.renderer, 1);
    WindowOptions o = options(scale);
    o.presentation = c.presentation;
    WindowDisplay display(std::move(o));
    Console console(display, clock);
    console.set_graphics_mode();
    ASSERT_TRUE(display.is_open());
    EXPECT_EQ(display.presentation(), c.presentation);
    int width = 0, height = 0;
    SDL_GetWindowSize(display.sdl_window(), &width, &height);
    EXPECT_EQ(width, 640 * scale);
    EXPECT_EQ(height, 480 * scale);

    draw_test_picture(console);
    display.present(console);
    auto capture = display.capture();
    ASSERT_TRUE(capture);
    ASSERT_EQ(capture->width, 640 * scale);
    EXPECT_TRUE(shows(*capture, render_colours(console), scale, 0, 0));

    // Only some rows change now: the window must still show all of the new surface.
    console.set_colour(12);
    for (int i = 0; i < 40; ++i) console.draw_line(1, 300 + i * 3.7, 640, 300 + i * 3.7);
    console.move_cursor(30, 75);
    console.print_text("end");
    console.print_line("scroll");  // wraps on row 30 and scrolls rows 1 to 29
    display.present(console);
    capture = display.capture();
    ASSERT_TRUE(capture);
    EXPECT_TRUE(shows(*capture, render_colours(console), scale, 0, 0));
  }
}

TEST_F(WindowTest, TextModeSitsInTheMiddleOfThePictureArea) {
  WindowDisplay display(options(2));
  Console console(display, clock);
  console.set_graphics_mode();
  draw_test_picture(console);
  display.present(console);
  console.set_text_mode();
  console.set_colour(1);
  for (int row = 0; row < 22; ++row) console.print_line(std::string(80, '\xB2'));
  console.set_colour(14, 4);
  console.move_cursor(4, 33);
  console.print_line("Lexi deck - 1");
  display.present(console);
  const auto capture = display.capture();
  ASSERT_TRUE(capture);
  EXPECT_TRUE(shows(*capture, render_colours(console), 2, 0, 80));
}

TEST_F(WindowTest, BlinkingTextTurnsTwiceASecondWhileTheProgramWaits) {
  WindowDisplay display(options(1));
  Console console(display, clock);
  console.set_graphics_mode();
  console.set_text_mode();
  console.print_text("steady");
  console.set_colour(31, 4);
  console.move_cursor(25, 1);
  console.print_text("blink");
  display.present(console);
  const BlinkPhase first = display.blink_phase();
  auto capture = display.capture();
  ASSERT_TRUE(capture);
  EXPECT_TRUE(shows(*capture, render_colours(console, first), 1, 0, 40));
  // Half a second later at most the other half of the cycle shows, with no help from the
  // program: the wait turns it.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (display.blink_phase() == first && std::chrono::steady_clock::now() < give_up) {
    display.wait_until(clock.now() + std::chrono::milliseconds(100), console.key_queue());
  }
  ASSERT_NE(display.blink_phase(), first);
  capture = display.capture();
  ASSERT_TRUE(capture);
  EXPECT_TRUE(shows(*capture, render_colours(console, display.blink_phase()), 1, 0, 40));
  EXPECT_FALSE(shows(*capture, render_colours(console, first), 1, 0, 40));
}

TEST_F(WindowTest, FullScreenLetterboxesAtAWholeScale) {
  // SDL's software renderer (set for every test here) follows the window to its new size as a
  // desktop's renderers do; the offscreen driver's OpenGL surface would keep its first size.
  for (const Presentation presentation : {Presentation::renderer, Presentation::surface}) {
    SCOPED_TRACE(presentation == Presentation::renderer ? "renderer" : "surface");
    WindowOptions o = options(1);
    o.presentation = presentation;
    WindowDisplay display(std::move(o));
    Console console(display, clock);
    console.set_graphics_mode();
    draw_test_picture(console);
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(display.sdl_window());
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.sym = SDLK_RETURN;
    event.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&event);
    display.pump_keys(console.key_queue());
    EXPECT_TRUE(display.is_fullscreen());
    EXPECT_TRUE(console.key_queue().empty()) << "Alt+Enter belongs to the window";
    display.present(console);
    const auto capture = display.capture();
    ASSERT_TRUE(capture);
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_EQ(capture->width, desktop.w);
    const Rect place = frame_rect(desktop.w, desktop.h, 640, 480);
    EXPECT_EQ(place.width % 640, 0);
    EXPECT_TRUE(shows(*capture, render_colours(console), place.width / 640, place.x, place.y));

    display.toggle_fullscreen();
    EXPECT_FALSE(display.is_fullscreen());
    display.present(console);
    const auto windowed = display.capture();
    ASSERT_TRUE(windowed);
    // Back in a window (the offscreen driver leaves it at the desktop's size): drawn anew for it.
    int width = 0, height = 0;
    SDL_GetWindowSize(display.sdl_window(), &width, &height);
    ASSERT_EQ(windowed->width, width);
    const Rect again = frame_rect(width, height, 640, 480);
    EXPECT_TRUE(shows(*windowed, render_colours(console), again.width / 640, again.x, again.y));
  }
}

// Pushes the events of a key as SDL would send them for the window.
void push_key(SDL_Window* window, SDL_Scancode code, SDL_Keycode symbol, Uint16 mod,
              const char* text, bool release = true) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.windowID = SDL_GetWindowID(window);
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = code;
  event.key.keysym.sym = symbol;
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
  if (*text != '\0') {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = event.key.windowID;
    SDL_strlcpy(typed.text.text, text, sizeof(typed.text.text));
    SDL_PushEvent(&typed);
  }
  if (release) {
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    if (code == SDL_SCANCODE_LALT) event.key.keysym.mod = KMOD_NONE;
    SDL_PushEvent(&event);
  }
}

TEST_F(WindowTest, KeysFromTheWindowReachTheQueue) {
  WindowDisplay display(options(1));
  Console console(display, clock);
  EXPECT_EQ(console.poll_key(), "") << "no window, no keys";
  console.set_graphics_mode();
  SDL_Window* window = display.sdl_window();
  push_key(window, SDL_SCANCODE_H, 'h', KMOD_NONE, "h");
  push_key(window, SDL_SCANCODE_O, 'o', KMOD_LSHIFT, "O");
  push_key(window, SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, "");
  push_key(window, SDL_SCANCODE_C, 'c', KMOD_LCTRL, "");
  push_key(window, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, "", false);
  push_key(window, SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_LALT | KMOD_NUM, "1");
  push_key(window, SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_LALT | KMOD_NUM, "3");
  push_key(window, SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_LALT | KMOD_NUM, "0");
  push_key(window, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, "");
  push_key(window, SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, "");
  std::vector<std::string> keys;
  for (std::string key = console.poll_key(); !key.empty(); key = console.poll_key()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"h", "O", std::string("\0K", 2), "\x03", "\x82"}));
}

// A set in the Cyrillic page: a Russian word typed on a Russian layout reaches the queue as the
// page's bytes (a letter the page lacks as its plain letter), and the window shows it in the
// page's font, pixel for pixel.
TEST_F(WindowTest, ACyrillicWordIsTypedAndShownInItsPage) {
  const charset::CodePage& russian = *charset::find_code_page(866);
  WindowDisplay display(options(1));
  Console console(display, clock);
  console.set_code_page(russian);
  console.set_graphics_mode();
  SDL_Window* window = display.sdl_window();
  push_key(window, SDL_SCANCODE_L, 'l', KMOD_NONE, "д");
  push_key(window, SDL_SCANCODE_J, 'j', KMOD_NONE, "о");
  push_key(window, SDL_SCANCODE_V, 'v', KMOD_NONE, "м");
  push_key(window, SDL_SCANCODE_E, 'e', KMOD_NONE, "é");
  std::string typed;
  for (std::string key = console.poll_key(); !key.empty(); key = console.poll_key()) typed += key;
  EXPECT_EQ(typed, russian.from_utf8("дом") + "e");

  console.set_colour(9);
  console.move_cursor(8, 14);
  console.print_text(typed);
  display.present(console);
  const auto capture = display.capture();
  ASSERT_TRUE(capture);
  EXPECT_TRUE(shows(*capture, render_colours(console), 1, 0, 0));
  const Font& font = Font::for_code_page(866);
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const auto rows = font.glyph(static_cast<std::uint8_t>(typed[i]));
    for (int dy = 0; dy < kCellHeight; ++dy) {
      for (int dx = 0; dx < kCellWidth; ++dx) {
        const int x = (13 + int(i)) * kCellWidth + dx;
        const int y = 7 * kCellHeight + dy;
        const bool ink = capture->rgb[std::size_t(y * capture->width + x) * 3 + 2] != 0;
        ASSERT_EQ(ink, (rows[std::size_t(dy)] & (0x80u >> dx)) != 0)
            << "letter " << i << " at " << dx << "," << dy;
      }
    }
  }
}

TEST_F(WindowTest, AKeyEndsAWaitEarlyAndWaitsInTheQueue) {
  WindowDisplay display(options(1));
  Console console(display, clock);
  console.set_graphics_mode();
  push_key(display.sdl_window(), SDL_SCANCODE_5, '5', KMOD_NONE, "5");
  display.wait_until(clock.now() + std::chrono::seconds(5), console.key_queue());
  EXPECT_EQ(console.key_queue().pop(), "5");
  // A wait whose deadline has passed returns at once.
  display.wait_until(clock.now() - std::chrono::seconds(1), console.key_queue());
  EXPECT_TRUE(console.key_queue().empty());
}

TEST_F(WindowTest, DiscardingDropsKeysNotYetInTheQueue) {
  WindowDisplay display(options(1));
  Console console(display, clock);
  console.set_graphics_mode();
  push_key(display.sdl_window(), SDL_SCANCODE_A, 'a', KMOD_NONE, "a");
  console.discard_pending_keys();
  push_key(display.sdl_window(), SDL_SCANCODE_B, 'b', KMOD_NONE, "b");
  EXPECT_EQ(console.poll_key(), "b");
}

TEST_F(WindowTest, OpensOnLeavingStartModeAndClosesOnReturn) {
  WindowDisplay display(options(1));
  Console console(display, clock);
  console.print_text("start-up report");  // start mode: no window for it
  EXPECT_FALSE(display.is_open());
  console.set_graphics_mode();
  EXPECT_TRUE(display.is_open());
  console.restore_start_mode();
  EXPECT_FALSE(display.is_open());

  console.set_graphics_mode();
  console.set_text_mode();
  EXPECT_TRUE(display.is_open());
  console.restore_start_mode();
  console.end_of_program();
  EXPECT_FALSE(display.is_open());
}

TEST_F(WindowTest, ClosingTheWindowAsksTheProgramToEnd) {
  struct Case {
    const char* name;
    bool text_mode;
  };
  for (const Case& c : {Case{"graphics mode", false}, Case{"text mode", true}}) {
    WindowDisplay display(options(1));
    Console console(display, clock);
    console.set_graphics_mode();
    if (c.text_mode) console.set_text_mode();
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(display.sdl_window());
    SDL_PushEvent(&close);
    try {
      console.poll_key();
      ADD_FAILURE() << c.name << ": the program went on";
    } catch (const EndRequested& end) {
      EXPECT_EQ(end.signal_number(), 0) << c.name;
      EXPECT_EQ(end.exit_status(), 0) << c.name;
    }
    EXPECT_TRUE(display.is_open()) << c.name << ": the program's cleanup closes the window";
    EXPECT_NO_THROW(console.poll_key()) << c.name << ": asked once";
    console.restore_start_mode();
    EXPECT_FALSE(display.is_open()) << c.name;
  }
}

// Pushes `event` from another thread a moment after the hold began (keys pushed before it are
// dropped); raises SIGUSR1 should the hold still go on after `give_up`.
class LateEvent {
 public:
  explicit LateEvent(std::optional<SDL_Event> event,
                     std::chrono::milliseconds give_up = std::chrono::seconds(10))
      : thread_([this, event, give_up] {
          std::unique_lock lock(mutex_);
          if (event && !done_.wait_for(lock, std::chrono::milliseconds(50), [this] { return over_; })) {
            SDL_Event copy = *event;
            SDL_PushEvent(&copy);
          }
          if (!done_.wait_for(lock, give_up, [this] { return over_; })) {
            std::raise(SIGUSR1);
          }
        }) {}
  ~LateEvent() {
    {
      std::lock_guard lock(mutex_);
      over_ = true;
    }
    done_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool over_ = false;
  std::thread thread_;
};

TEST_F(WindowTest, HoldsTheLastScreenUntilAKeyAClickOrTheCloseButton) {
  struct Case {
    const char* name;
    Uint32 type;
    Uint8 window_event = 0;
  };
  watch_end_signals();
  for (const Case& c : {Case{"a key", SDL_KEYDOWN}, Case{"a click", SDL_MOUSEBUTTONDOWN},
                        Case{"the close button", SDL_WINDOWEVENT, SDL_WINDOWEVENT_CLOSE},
                        Case{"the window manager's quit", SDL_QUIT}}) {
    SCOPED_TRACE(c.name);
    WindowDisplay display(options(1));
    Console console(display, clock);
    console.set_graphics_mode();
    console.set_text_mode();
    console.set_colour(14, 4);
    console.print_text("See you later");
    SDL_Event event{};
    event.type = c.type;
    event.window.event = c.window_event;
    event.window.windowID = SDL_GetWindowID(display.sdl_window());
    {
      LateEvent late(event);
      display.hold_last_screen(console, Mode::text);
    }
    EXPECT_EQ(recorded_end_signal(), 0) << "the hold did not end by itself";
    EXPECT_STREQ(SDL_GetWindowTitle(display.sdl_window()), "Lexideck - press any key to close");
    const auto capture = display.capture();
    ASSERT_TRUE(capture);
    EXPECT_TRUE(shows(*capture, render_colours(console), 1, 0, 40)) << "the last text screen";
    display.program_ended(console);
    EXPECT_FALSE(display.is_open());
  }
  stop_watching_end_signals();
}

TEST_F(WindowTest, AHoldDropsKeysTypedBeforeAndEndsOnASignal) {
  watch_end_signals();
  WindowDisplay display(options(1));
  Console console(display, clock);
  console.set_graphics_mode();
  push_key(display.sdl_window(), SDL_SCANCODE_5, '5', KMOD_NONE, "5");
  {
    LateEvent late(std::nullopt, std::chrono::milliseconds(300));  // only the signal
    display.hold_last_screen(console, Mode::graphics);
  }
  EXPECT_EQ(recorded_end_signal(), SIGUSR1) << "the key typed before ended the hold";
  stop_watching_end_signals();
}

TEST_F(WindowTest, RecordedSignalsEndAWaitAtOnce) {
  watch_end_signals();
  for (const int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    WindowDisplay display(options(1));
    Console console(display, clock);
    console.set_graphics_mode();
    std::raise(signal_number);  // only recorded: the window acts on it at its next wait
    const auto start = std::chrono::steady_clock::now();
    try {
      display.wait_until(clock.now() + std::chrono::seconds(30), console.key_queue());
      ADD_FAILURE() << "the program went on after signal " << signal_number;
    } catch (const EndRequested& end) {
      EXPECT_EQ(end.signal_number(), signal_number);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    stop_watching_end_signals();  // forgets the record for the next round
    watch_end_signals();
  }
  stop_watching_end_signals();
}

TEST(WindowBell, RingsOrStaysSilentButNeverFails) {
  struct Case {
    const char* driver;
    bool sound;
  };
  for (const Case& c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    Bell bell;
    for (int i = 0; i < 100; ++i) bell.ring();  // rung faster than it sounds
    EXPECT_EQ(bell.has_sound(), c.sound) << c.driver;
  }
}

TEST(WindowChoice, OffscreenDriverIsNoDisplayServer) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  EXPECT_FALSE(display_server_reachable());
  EXPECT_EQ(video_problem(), "") << "asked for by name, the offscreen driver serves";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(display_server_reachable());
  EXPECT_NE(video_problem(), "");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the probe leaves no video behind";
}

TEST(WindowChoice, NoDisplayServerIsAnErrorNotAnUnseenWindow) {
  // With nothing to connect to, SDL settles on its offscreen driver by itself.
  for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                           "SDL_LOGGING"}) {
    unsetenv(name);
  }
  // The program's own message is the only word on the terminal (no Wayland complaint about
  // XDG_RUNTIME_DIR, no SDL log), with or without a WAYLAND_DISPLAY that cannot be reached.
  for (const char* wayland : {"", "wayland-0"}) {
    SCOPED_TRACE(std::string("WAYLAND_DISPLAY=") + wayland);
    setenv("WAYLAND_DISPLAY", wayland, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(display_server_reachable());
    EXPECT_NE(video_problem(), "");
    {
      WindowDisplay display;
      SystemClock clock;
      Console console(display, clock);
      EXPECT_THROW(console.set_graphics_mode(), CouldNot);
      EXPECT_FALSE(display.is_open());
    }
    SDL_Log("a message of SDL's own");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
  setenv("SDL_LOGGING", "1", 1);  // asked for, SDL's messages show
  EXPECT_NE(video_problem(), "");
  ::testing::internal::CaptureStderr();
  SDL_Log("a message of SDL's own");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("a message of SDL's own"), std::string::npos);
  unsetenv("SDL_LOGGING");
  unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace lexideck::console::window
