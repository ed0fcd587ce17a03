// Browser key events to PC key strings.
#include "console/web/web_keys.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "charset/ascii.hpp"
#include "charset/cp437.hpp"
#include "console/key_queue.hpp"
#include "console/pc_keys.hpp"

namespace lexideck::console::web {
namespace {

bool is_modifier_key(std::string_view key) {
  constexpr std::array<std::string_view, 12> kModifiers{
      "Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Super", "Hyper",
      "CapsLock", "NumLock", "ScrollLock", "Fn"};
  for (const std::string_view name : kModifiers) {
    if (key == name) return true;
  }
  return false;
}

bool is_alt_code(std::string_view code) { return code == "AltLeft" || code == "AltRight"; }

// 0 to 9 for the keypad's digit keys, whatever Num Lock says.
std::optional<int> keypad_digit(std::string_view code) {
  constexpr std::string_view kPrefix = "Numpad";
  if (code.size() != kPrefix.size() + 1 || code.substr(0, kPrefix.size()) != kPrefix) {
    return std::nullopt;
  }
  const char digit = code.back();
  if (digit < '0' || digit > '9') return std::nullopt;
  return digit - '0';
}

// The PC key of a key that types no text, by the name the browser gives it. The browser names
// keypad keys by what Num Lock makes of them ("ArrowUp" or "8"), and the keypad 5 without Num
// Lock "Clear".
std::optional<PcKey> pc_key_of(std::string_view key) {
  constexpr std::pair<std::string_view, PcKey> kNamed[] = {
      {"Enter", PcKey::enter},         {"Escape", PcKey::escape},
      {"Esc", PcKey::escape},          {"Backspace", PcKey::backspace},
      {"Tab", PcKey::tab},             {"ArrowUp", PcKey::up},
      {"Up", PcKey::up},               {"ArrowDown", PcKey::down},
      {"Down", PcKey::down},           {"ArrowLeft", PcKey::left},
      {"Left", PcKey::left},           {"ArrowRight", PcKey::right},
      {"Right", PcKey::right},         {"Home", PcKey::home},
      {"End", PcKey::end},             {"PageUp", PcKey::page_up},
      {"PageDown", PcKey::page_down},  {"Insert", PcKey::insert},
      {"Delete", PcKey::del},          {"Del", PcKey::del},
      {"Clear", PcKey::keypad_5},      {"F1", PcKey::f1},
      {"F2", PcKey::f2},               {"F3", PcKey::f3},
      {"F4", PcKey::f4},               {"F5", PcKey::f5},
      {"F6", PcKey::f6},               {"F7", PcKey::f7},
      {"F8", PcKey::f8},               {"F9", PcKey::f9},
      {"F10", PcKey::f10},             {"F11", PcKey::f11},
      {"F12", PcKey::f12},
  };
  for (const auto& [name, pc_key] : kNamed) {
    if (key == name) return pc_key;
  }
  return std::nullopt;
}

// The ASCII character the physical key carries on a US keyboard, for Alt combinations (the PC's
// Alt keys are physical keys: Alt with the key left of Enter is Alt and that key, whatever the
// layout prints on it); 0 when there is none.
char us_character(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return charset::ascii_lower(code[3]);
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return code[5];
  }
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  return 0;
}

// The letter of a Ctrl combination: what the layout types, and where that is not a Latin letter
// (a Cyrillic layout, say), the physical key's, as the PC keyboard driver would.
char ctrl_letter(const DomKeyEvent& event) {
  if (event.key.size() == 1) {
    const char c = event.key[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return c;
  }
  const char physical = us_character(event.code);
  return (physical >= 'a' && physical <= 'z') ? physical : char(0);
}

// The characters of `text` the page has, each as an ordinary key. Codes below 32 and 127 are the
// keys Ctrl gives; a glyph that looks like one is not typed as that key.
void add_text(std::string_view text, const charset::CodePage& page,
              std::vector<std::string>& keys) {
  while (!text.empty()) {
    const auto code = page.from_unicode(charset::take_utf8(text));
    if (code && *code >= 32 && *code != 127) keys.push_back(ordinary_key(*code));
  }
}

// One character typed, as the browser names a key that types one: a single code point.
bool is_one_character(std::string_view key) {
  if (key.empty()) return false;
  std::string_view rest = key;
  charset::take_utf8(rest);
  return rest.empty();
}

void add(std::vector<std::string>& keys, std::string key) {
  if (!key.empty()) keys.push_back(std::move(key));
}

}  // namespace

WebKeyTranslator::Action WebKeyTranslator::translate(const DomKeyEvent& event,
                                                     std::vector<std::string>& keys) {
  switch (event.kind) {
    case DomKeyEvent::Kind::key_down:
      return key_down(event, keys);
    case DomKeyEvent::Kind::key_up:
      key_up(event, keys);
      return Action::none;
    case DomKeyEvent::Kind::text:
      add_text(event.key, *page_, keys);
      return Action::none;
    case DomKeyEvent::Kind::focus_lost:
      reset();
      return Action::none;
  }
  return Action::none;
}

void WebKeyTranslator::reset() { alt_number_.clear(); }

WebKeyTranslator::Action WebKeyTranslator::key_down(const DomKeyEvent& event,
                                                    std::vector<std::string>& keys) {
  if (is_modifier_key(event.key) || event.key == "Dead") return Action::none;
  // A key an input method or an on-screen keyboard takes: its text comes as a text event.
  if (event.key == "Unidentified" || event.key == "Process") return Action::none;
  // The system's own combinations (Cmd on a Mac, the Windows key) are not the PC's.
  if (event.meta) return Action::none;

  // AltGr types the layout's third-level character; on Windows it also reports Ctrl and Alt.
  const bool alt_graph = event.alt_graph && is_one_character(event.key);
  const Modifiers modifiers{event.shift, event.ctrl && !alt_graph, event.alt && !alt_graph};

  if (modifiers.alt) {
    if (const auto digit = keypad_digit(event.code)) {
      if (!event.repeat) alt_number_.add_digit(*digit);
      return Action::none;
    }
    alt_number_.clear();  // any other key spoils the number
  }

  if (const auto key = pc_key_of(event.key)) {
    if (*key == PcKey::enter && modifiers.alt) {
      return event.repeat ? Action::none : Action::toggle_fullscreen;
    }
    add(keys, pc_key_string(*key, modifiers));
    return Action::none;
  }
  if (event.key == "Pause" || event.key == "Cancel") return Action::none;  // and Ctrl-Break

  if (modifiers.ctrl) {
    // Ctrl with Alt gives nothing; Ctrl with a letter its control code.
    if (!modifiers.alt) add(keys, ctrl_letter_key_string(ctrl_letter(event)));
    return Action::none;
  }
  if (modifiers.alt) {
    add(keys, alt_character_key_string(us_character(event.code)));
    return Action::none;
  }
  if (is_one_character(event.key)) add_text(event.key, *page_, keys);
  return Action::none;
}

void WebKeyTranslator::key_up(const DomKeyEvent& event, std::vector<std::string>& keys) {
  if (!is_alt_code(event.code) && event.key != "Alt") return;
  add(keys, alt_number_.release());
}

}  // namespace lexideck::console::web
