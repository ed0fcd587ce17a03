// SDL's keyboard events as the PC keyboard's key strings.
//
// Printable characters come from text input events, so the user's keyboard layout decides what
// a key types. Enter, Esc, Backspace, Tab, the cursor and function keys, and Ctrl and Alt
// combinations come from key events and go through the shared PC key table. As on the PC, Alt
// held while digits are typed on the numeric keypad gives that character code when Alt is let
// go.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "console/pc_keys.hpp"

namespace lexideck::console::window {

class KeyTranslator {
 public:
  enum class Action {
    none,
    toggle_fullscreen,  // Alt+Enter: the window's own key, the program sees nothing
  };

  // Appends the key strings `event` gives to `keys` (often none) and says what the window
  // should do about it.
  Action translate(const SDL_Event& event, std::vector<std::string>& keys);

  // Forgets half-typed state (an Alt number, text still expected from a key); for when the
  // window loses the keyboard.
  void reset();

  // Typed characters become bytes of `page` (437 until the set names another).
  void set_code_page(const charset::CodePage& page) { page_ = &page; }

 private:
  Action key_down(const SDL_KeyboardEvent& event, std::vector<std::string>& keys);
  void key_up(const SDL_KeyboardEvent& event, std::vector<std::string>& keys);
  void text_input(const char* text, std::vector<std::string>& keys);

  // The key event just seen has given its answer: the text the same key types is dropped.
  bool swallow_text_ = false;
  // Right Alt with a character key: AltGr on many layouts. When the key types its own plain
  // character the user meant Alt, otherwise the layout's character stands.
  char right_alt_character_ = 0;
  // Alt held and digits typed on the keypad.
  AltNumber alt_number_;
  const charset::CodePage* page_ = &charset::default_code_page();
};

}  // namespace lexideck::console::window
