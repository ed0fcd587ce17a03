// SDL key and text events to PC key strings.
#include "console/window/key_translator.hpp"

#include <optional>
#include <string_view>

#include "charset/cp437.hpp"
#include "charset/transliteration.hpp"
#include "console/key_queue.hpp"
#include "console/pc_keys.hpp"

namespace lexideck::console::window {
namespace {

bool is_alt_key(SDL_Scancode code) {
  return code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT;
}

bool is_modifier_key(SDL_Scancode code) {
  return code == SDL_SCANCODE_LSHIFT || code == SDL_SCANCODE_RSHIFT ||
         code == SDL_SCANCODE_LCTRL || code == SDL_SCANCODE_RCTRL || is_alt_key(code) ||
         code == SDL_SCANCODE_LGUI || code == SDL_SCANCODE_RGUI || code == SDL_SCANCODE_MODE ||
         code == SDL_SCANCODE_NUMLOCKCLEAR || code == SDL_SCANCODE_CAPSLOCK ||
         code == SDL_SCANCODE_SCROLLLOCK;
}

// 0 to 9 for the keypad's digit keys, whatever Num Lock says.
std::optional<int> keypad_digit(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_0: return 0;
    case SDL_SCANCODE_KP_1: return 1;
    case SDL_SCANCODE_KP_2: return 2;
    case SDL_SCANCODE_KP_3: return 3;
    case SDL_SCANCODE_KP_4: return 4;
    case SDL_SCANCODE_KP_5: return 5;
    case SDL_SCANCODE_KP_6: return 6;
    case SDL_SCANCODE_KP_7: return 7;
    case SDL_SCANCODE_KP_8: return 8;
    case SDL_SCANCODE_KP_9: return 9;
    default: return std::nullopt;
  }
}

// The PC key of a key that never types text. The keypad counts only with Num Lock off, when it
// is the cursor block the grey keys copy.
std::optional<PcKey> pc_key_of(SDL_Scancode code, bool num_lock) {
  switch (code) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return PcKey::enter;
    case SDL_SCANCODE_ESCAPE: return PcKey::escape;
    case SDL_SCANCODE_BACKSPACE: return PcKey::backspace;
    case SDL_SCANCODE_TAB: return PcKey::tab;
    case SDL_SCANCODE_UP: return PcKey::up;
    case SDL_SCANCODE_DOWN: return PcKey::down;
    case SDL_SCANCODE_LEFT: return PcKey::left;
    case SDL_SCANCODE_RIGHT: return PcKey::right;
    case SDL_SCANCODE_HOME: return PcKey::home;
    case SDL_SCANCODE_END: return PcKey::end;
    case SDL_SCANCODE_PAGEUP: return PcKey::page_up;
    case SDL_SCANCODE_PAGEDOWN: return PcKey::page_down;
    case SDL_SCANCODE_INSERT: return PcKey::insert;
    case SDL_SCANCODE_DELETE: return PcKey::del;
    case SDL_SCANCODE_F1: return PcKey::f1;
    case SDL_SCANCODE_F2: return PcKey::f2;
    case SDL_SCANCODE_F3: return PcKey::f3;
    case SDL_SCANCODE_F4: return PcKey::f4;
    case SDL_SCANCODE_F5: return PcKey::f5;
    case SDL_SCANCODE_F6: return PcKey::f6;
    case SDL_SCANCODE_F7: return PcKey::f7;
    case SDL_SCANCODE_F8: return PcKey::f8;
    case SDL_SCANCODE_F9: return PcKey::f9;
    case SDL_SCANCODE_F10: return PcKey::f10;
    case SDL_SCANCODE_F11: return PcKey::f11;
    case SDL_SCANCODE_F12: return PcKey::f12;
    default: break;
  }
  if (num_lock) return std::nullopt;
  switch (code) {
    case SDL_SCANCODE_KP_8: return PcKey::up;
    case SDL_SCANCODE_KP_2: return PcKey::down;
    case SDL_SCANCODE_KP_4: return PcKey::left;
    case SDL_SCANCODE_KP_6: return PcKey::right;
    case SDL_SCANCODE_KP_7: return PcKey::home;
    case SDL_SCANCODE_KP_1: return PcKey::end;
    case SDL_SCANCODE_KP_9: return PcKey::page_up;
    case SDL_SCANCODE_KP_3: return PcKey::page_down;
    case SDL_SCANCODE_KP_0: return PcKey::insert;
    case SDL_SCANCODE_KP_PERIOD: return PcKey::del;
    case SDL_SCANCODE_KP_5: return PcKey::keypad_5;
    default: return std::nullopt;
  }
}

// The plain character of a key in the current layout, for Ctrl and Alt combinations; 0 when the
// key has none in ASCII.
char plain_character(SDL_Keycode symbol) {
  if (symbol > 32 && symbol < 127) return static_cast<char>(symbol);
  return 0;
}

void add(std::vector<std::string>& keys, std::string key) {
  if (!key.empty()) keys.push_back(std::move(key));
}

}  // namespace

KeyTranslator::Action KeyTranslator::translate(const SDL_Event& event,
                                               std::vector<std::string>& keys) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return key_down(event.key, keys);
    case SDL_KEYUP:
      key_up(event.key, keys);
      return Action::none;
    case SDL_TEXTINPUT:
      text_input(event.text.text, keys);
      return Action::none;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) reset();
      return Action::none;
    default:
      return Action::none;
  }
}

void KeyTranslator::reset() {
  swallow_text_ = false;
  right_alt_character_ = 0;
  alt_number_.clear();
}

KeyTranslator::Action KeyTranslator::key_down(const SDL_KeyboardEvent& event,
                                              std::vector<std::string>& keys) {
  const SDL_Scancode code = event.keysym.scancode;
  const Uint16 mod = event.keysym.mod;
  if (is_modifier_key(code)) return Action::none;

  // Text that a Ctrl or Alt combination types (X11 sends it) is not the key's meaning.
  swallow_text_ = false;
  right_alt_character_ = 0;
  const Modifiers modifiers{(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
                            (mod & KMOD_ALT) != 0};

  if (modifiers.alt) {
    if (const auto digit = keypad_digit(code)) {
      swallow_text_ = true;
      if (event.repeat == 0) alt_number_.add_digit(*digit);
      return Action::none;
    }
    alt_number_.clear();  // any other key spoils the number
  }

  if (const auto key = pc_key_of(code, (mod & KMOD_NUM) != 0)) {
    if (*key == PcKey::enter && modifiers.alt) {
      return event.repeat == 0 ? Action::toggle_fullscreen : Action::none;
    }
    add(keys, pc_key_string(*key, modifiers));
    return Action::none;
  }
  if (code == SDL_SCANCODE_PAUSE) return Action::none;  // Pause and Ctrl-Break give nothing

  const char character = plain_character(event.keysym.sym);
  if (modifiers.ctrl) {
    swallow_text_ = true;
    // Ctrl with Alt gives nothing; Ctrl with a letter (and a few others) its control code.
    if (!modifiers.alt) add(keys, ctrl_character_key_string(character));
    return Action::none;
  }
  if ((mod & KMOD_LALT) != 0) {
    swallow_text_ = true;
    add(keys, alt_character_key_string(character));
    return Action::none;
  }
  if ((mod & KMOD_RALT) != 0) right_alt_character_ = character;
  return Action::none;  // the character comes as text
}

void KeyTranslator::key_up(const SDL_KeyboardEvent& event, std::vector<std::string>& keys) {
  // The text of a key comes before the key goes up; later text has another source (an input
  // method, say).
  swallow_text_ = false;
  right_alt_character_ = 0;
  if (!is_alt_key(event.keysym.scancode)) return;
  add(keys, alt_number_.release());
}

void KeyTranslator::text_input(const char* text, std::vector<std::string>& keys) {
  if (swallow_text_) {
    swallow_text_ = false;
    return;
  }
  std::string_view rest(text);
  if (right_alt_character_ != 0) {
    const char character = right_alt_character_;
    right_alt_character_ = 0;
    // AltGr that changed nothing: the user held Alt.
    if (rest.size() == 1 && (rest[0] == character || rest[0] == char(SDL_toupper(character)))) {
      add(keys, alt_character_key_string(character));
      return;
    }
  }
  while (!rest.empty()) {
    // As import writes it, so that what is typed matches what import stored: a letter the page
    // lacks as the plain letters it is spelled with (oe for the ligature).
    const char32_t character = charset::take_utf8(rest);
    const std::string bytes = character < 0x80 ? std::string(1, static_cast<char>(character))
                                               : typed_character_bytes(character, *page_);
    for (const char byte : bytes) {
      const auto code = static_cast<std::uint8_t>(byte);
      // Codes below 32 and 127 are the keys Ctrl gives; a glyph that looks like one is not typed
      // as that key.
      if (code >= 32 && code != 127) keys.push_back(ordinary_key(code));
    }
  }
}

}  // namespace lexideck::console::window
