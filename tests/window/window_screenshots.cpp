// `window_screenshots DIR`: runs Lexideck in its window on the demo data in the current
// directory, types a short session (a lookup, the help, the end) and saves what the window shows
// at four moments as PNG files in DIR: menu.png, result.png, help.png, exit.png. The frames are
// read back from the window's own renderer, so they are the window's pixels.
//
// Made for scripts/screenshots.sh, which runs it on SDL's offscreen video driver.
#include <png.h>

#include <chrono>
#include <deque>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app/program.hpp"
#include "app/system_platform.hpp"
#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/window/window_display.hpp"
#include "fieldfile/channel_table.hpp"

namespace {

using namespace lexideck;
using console::window::Capture;
using console::window::WindowDisplay;
using Clock = std::chrono::steady_clock;

struct Step {
  enum Kind { key, idle, shot } kind;
  std::string text;  // the key string, or the file name of a shot
  int milliseconds = 0;
};

Step key(std::string k) { return {Step::key, std::move(k)}; }
Step idle(int ms) { return {Step::idle, {}, ms}; }
Step shot(std::string name) { return {Step::shot, std::move(name)}; }

bool write_png(const Capture& capture, const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(capture.width);
  image.height = static_cast<png_uint_32>(capture.height);
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, capture.rgb.data(), 0, nullptr) != 0;
  if (!ok) std::cerr << "window_screenshots: " << path << ": " << image.message << '\n';
  png_image_free(&image);
  return ok;
}

// The window display, with keys from a script and shots taken where the script says; the last
// shot is of the text screen the window holds after the program has ended, as a user sees it.
class ScriptedWindow final : public console::Display {
 public:
  ScriptedWindow(std::deque<Step> steps, std::string directory, std::string last_shot)
      : window_(options()), steps_(std::move(steps)), directory_(std::move(directory)),
        last_shot_(std::move(last_shot)) {}

  int failures() const { return failures_; }

  void mode_changed(const console::Console& console, console::Mode previous) override {
    console_ = &console;
    // As the program's display owner does: the window stays open on the last screen.
    if (console.mode() == console::Mode::start && previous == console::Mode::text) {
      held_ = true;
      return;
    }
    window_.mode_changed(console, previous);
  }
  void present(const console::Console& console) override {
    console_ = &console;
    window_.present(console);
  }
  void pump_keys(console::KeyQueue& keys) override {
    window_.pump_keys(keys);
    while (!steps_.empty()) {
      Step& step = steps_.front();
      if (step.kind == Step::key) {
        keys.push(step.text);
        steps_.pop_front();
        return;  // one key a poll, as typed
      }
      if (step.kind == Step::idle) {
        if (idle_until_ == Clock::time_point{}) idle_until_ = Clock::now() + std::chrono::milliseconds(step.milliseconds);
        if (Clock::now() < idle_until_) return;
        idle_until_ = {};
        steps_.pop_front();
        continue;
      }
      take(step.text);
      steps_.pop_front();
    }
    if (!ended_) throw std::runtime_error("the session did not end the program");
  }
  void wait_until(console::Clock::time_point deadline, console::KeyQueue& keys) override {
    window_.wait_until(deadline, keys);
  }
  void discard_pending_input() override { window_.discard_pending_input(); }
  void bell() override { window_.bell(); }
  void program_ended(const console::Console& console) override {
    ended_ = true;
    if (held_) {
      // The click that a user would give, waiting already: the hold shows the screen and ends.
      SDL_Event click{};
      click.type = SDL_MOUSEBUTTONDOWN;
      click.button.windowID = window_.sdl_window() ? SDL_GetWindowID(window_.sdl_window()) : 0;
      SDL_PushEvent(&click);
      window_.hold_last_screen(console, console::Mode::text);
      take(last_shot_, false);
    }
    window_.program_ended(console);
  }

 private:
  static console::window::WindowOptions options() {
    console::window::WindowOptions o;
    o.scale = 1;
    return o;
  }

  // `present`: bring the window up to date with the console first (not once the program has
  // ended: the window then shows what it holds).
  void take(const std::string& name, bool present = true) {
    if (present && console_ != nullptr) window_.present(*console_);
    const auto capture = window_.capture();
    const std::string path = directory_ + "/" + name;
    if (!capture || !write_png(*capture, path)) {
      std::cerr << "window_screenshots: no frame for " << path << '\n';
      ++failures_;
      return;
    }
    std::cout << path << '\n';
  }

  WindowDisplay window_;
  std::deque<Step> steps_;
  std::string directory_;
  std::string last_shot_;
  const console::Console* console_ = nullptr;
  Clock::time_point idle_until_{};
  bool ended_ = false;
  bool held_ = false;
  int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: window_screenshots DIR   (run in a directory with ldeck.dat)\n";
    return 2;
  }
  std::deque<Step> steps{idle(1500), shot("menu.png")};
  for (const Step& s : {key("1"), idle(200), key("h"), key("o"), key("u"), key("s"), key("e"),
                        idle(300), key("\r"), idle(300), key("y"), idle(1200), shot("result.png"),
                        key(" "), key("3"), idle(1200), shot("help.png"), key("\x1b"), idle(200),
                        key("5")}) {
    steps.push_back(s);
  }
  ScriptedWindow display(std::move(steps), argv[1], "exit.png");
  console::SystemClock clock;
  console::Console console(display, clock);
  fieldfile::ChannelTable channels;
  app::SystemPlatform platform;
  try {
    const int status = app::run_program(console, channels, platform).exit_status;
    return status == 0 && display.failures() == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    std::cerr << "window_screenshots: " << error.what() << '\n';
    return 1;
  }
}
