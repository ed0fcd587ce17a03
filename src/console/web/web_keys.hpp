// The browser's keyboard events as the PC keyboard's key strings.
//
// Printable characters come from what a key types (`KeyboardEvent.key`), so the user's keyboard
// layout decides; Enter, Esc, Backspace, Tab, the cursor and function keys, and Ctrl and Alt
// combinations go through the console's PC key table, as in the window. Alt held while digits
// are typed on the numeric keypad gives that character code when Alt is let go. Text that comes
// without a key (a phone's on-screen keyboard, an input method) arrives as text events.
//
// Plain C++, so the rules are tested without a browser.
#pragma once

#include <string>
#include <vector>

#include "console/pc_keys.hpp"

namespace lexideck::console::web {

// One event as the page recorded it.
struct DomKeyEvent {
  enum class Kind {
    key_down,
    key_up,
    text,        // `key` holds the text typed (UTF-8)
    focus_lost,  // the page lost the keyboard: keys held may never come up
  };
  Kind kind = Kind::key_down;
  std::string key;   // KeyboardEvent.key: "a", "Enter", "ArrowLeft", "Dead", ...
  std::string code;  // KeyboardEvent.code: the physical key, "KeyA", "Numpad7", "AltLeft", ...
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool alt_graph = false;  // getModifierState("AltGraph"): the layout's third level
  bool repeat = false;
};

class WebKeyTranslator {
 public:
  enum class Action {
    none,
    toggle_fullscreen,  // Alt+Enter, as in the window: the page's own key
  };

  // Appends the key strings `event` gives to `keys` (often none) and says what the page should
  // do about it.
  Action translate(const DomKeyEvent& event, std::vector<std::string>& keys);

  // Forgets a half-typed Alt number.
  void reset();

  // Typed characters become bytes of `page` (437 until the set names another).
  void set_code_page(const charset::CodePage& page) { page_ = &page; }

 private:
  Action key_down(const DomKeyEvent& event, std::vector<std::string>& keys);
  void key_up(const DomKeyEvent& event, std::vector<std::string>& keys);

  AltNumber alt_number_;
  const charset::CodePage* page_ = &charset::default_code_page();
};

}  // namespace lexideck::console::web
