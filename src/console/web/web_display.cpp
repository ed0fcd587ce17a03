// The web display's C++ side; the page side is web_display.js, reached through EM_JS.
#include "console/web/web_display.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>

#include "console/console.hpp"
#include "console/end_request.hpp"

namespace {

// Flags of a recorded event, as web_display.js packs them.
constexpr int kKindMask = 3;
constexpr int kShiftFlag = 1 << 2;
constexpr int kCtrlFlag = 1 << 3;
constexpr int kAltFlag = 1 << 4;
constexpr int kMetaFlag = 1 << 5;
constexpr int kAltGraphFlag = 1 << 6;
constexpr int kRepeatFlag = 1 << 7;

// A key or the page's request to end wakes a wait at once; this bounds a wait all the same, should
// a wake-up go astray.
constexpr int kLongestWaitMilliseconds = 250;

// The longest the program keeps the browser waiting while it works (a long dictionary scan):
// past it a present gives the browser a turn, so the page draws and takes keys at 30 frames a
// second or more however long the scan runs.
constexpr auto kLongestBusy = std::chrono::milliseconds(12);

// How often the screen's text is read for the page's live region: often enough for a reader,
// seldom enough that the line animation's rows cost nothing to read.
constexpr auto kTextPeriod = std::chrono::milliseconds(100);

}  // namespace

// clang-format off
EM_JS(void, lexideck_screen_attach, (), { Module.lexideckScreen.attach(); });
EM_JS(void, lexideck_screen_present, (const std::uint8_t* rgba, int first, int last), {
  Module.lexideckScreen.present(rgba, first, last);
});
EM_JS(void, lexideck_screen_text, (int row, const char* text), {
  Module.lexideckScreen.text(row, UTF8ToString(text));
});
EM_JS(int, lexideck_screen_next_event, (char* key, int key_size, char* code, int code_size), {
  return Module.lexideckScreen.nextEvent(key, key_size, code, code_size);
});
EM_JS(int, lexideck_screen_end_requested, (), {
  return Module.lexideckScreen.endRequested ? 1 : 0;
});
EM_JS(void, lexideck_screen_discard, (), { Module.lexideckScreen.discard(); });
EM_JS(void, lexideck_screen_bell, (), { Module.lexideckScreen.bell(); });
EM_JS(void, lexideck_screen_toggle_fullscreen, (), { Module.lexideckScreen.toggleFullscreen(); });
EM_ASYNC_JS(void, lexideck_screen_wait, (int milliseconds), {
  await Module.lexideckScreen.wait(milliseconds);
});
EM_ASYNC_JS(void, lexideck_screen_yield, (), { await Module.lexideckScreen.yieldTurn(); });
// clang-format on

namespace lexideck::console::web {

WebDisplay::WebDisplay() { lexideck_screen_attach(); }

void WebDisplay::mode_changed(const Console& console, Mode) {
  translator_.set_code_page(console.code_page());
  frame_.invalidate();
}

void WebDisplay::present(const Console& console) {
  end_if_asked();
  show(console);
  // A present in the middle of work (the scan presents about every frame and never waits):
  // the browser's turn, when the program has kept it for long enough.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_turn_ < kLongestBusy) return;
  lexideck_screen_yield();
  last_turn_ = std::chrono::steady_clock::now();
  end_if_asked();
}

void WebDisplay::show(const Console& console, bool text_now) {
  if (frame_.refresh(console)) {
    for (const CanvasFrame::Rows& rows : frame_.changed()) {
      lexideck_screen_present(frame_.rgba().data(), rows.first, rows.last);
    }
  }
  const auto now = std::chrono::steady_clock::now();
  if (!text_now && now - last_text_ < kTextPeriod) return;
  last_text_ = now;
  for (const int row : text_.refresh(console)) lexideck_screen_text(row, text_.row(row).c_str());
}

void WebDisplay::end_if_asked() {
  if (lexideck_screen_end_requested() != 0) throw EndRequested::closed();
}

bool WebDisplay::take_events(KeyQueue& keys) {
  end_if_asked();
  // Room for any key name the browser gives and for one character of text.
  std::array<char, 64> key{};
  std::array<char, 64> code{};
  bool arrived = false;
  for (;;) {
    const int flags = lexideck_screen_next_event(key.data(), int(key.size()), code.data(),
                                                 int(code.size()));
    if (flags < 0) break;
    DomKeyEvent event;
    event.kind = static_cast<DomKeyEvent::Kind>(flags & kKindMask);
    event.key = key.data();
    event.code = code.data();
    event.shift = (flags & kShiftFlag) != 0;
    event.ctrl = (flags & kCtrlFlag) != 0;
    event.alt = (flags & kAltFlag) != 0;
    event.meta = (flags & kMetaFlag) != 0;
    event.alt_graph = (flags & kAltGraphFlag) != 0;
    event.repeat = (flags & kRepeatFlag) != 0;
    translated_.clear();
    if (translator_.translate(event, translated_) == WebKeyTranslator::Action::toggle_fullscreen) {
      lexideck_screen_toggle_fullscreen();
    }
    for (std::string& translated : translated_) arrived = keys.push(std::move(translated)) || arrived;
  }
  return arrived;
}

void WebDisplay::pump_keys(KeyQueue& keys) { take_events(keys); }

void WebDisplay::wait_until(Clock::time_point deadline, KeyQueue& keys) {
  for (;;) {
    if (take_events(keys)) return;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= Clock::duration::zero()) return;
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // The page ends the wait early when an event comes.
    lexideck_screen_wait(int(std::min<long long>(milliseconds, kLongestWaitMilliseconds)));
    last_turn_ = std::chrono::steady_clock::now();
  }
}

void WebDisplay::discard_pending_input() {
  lexideck_screen_discard();
  translator_.reset();
}

void WebDisplay::bell() { lexideck_screen_bell(); }

// The last screen stays on the canvas.
void WebDisplay::program_ended(const Console& console) { show(console, true); }

}  // namespace lexideck::console::web
