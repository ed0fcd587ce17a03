// The scan codes of the PC keyboard's extended keys and the rules for ordinary keys.
#include "console/pc_keys.hpp"

#include <array>

#include "charset/ascii.hpp"
#include "charset/transliteration.hpp"
#include "console/key_queue.hpp"

namespace lexideck::console {
namespace {

// Rows are matched on the key and on all three modifier flags at once, so a combination without a
// row of its own, such as Ctrl+Shift+F1, is not found here. Plain Tab is missing because
// pc_key_string answers it before it looks here; only Shift+Tab needs a row. Each scan code must
// fit in a byte, since the lookup narrows it to one.
constexpr std::array kExtendedKeys{
    ExtendedKeyRow{PcKey::up, kPlain, 72},        ExtendedKeyRow{PcKey::down, kPlain, 80},
    ExtendedKeyRow{PcKey::left, kPlain, 75},      ExtendedKeyRow{PcKey::right, kPlain, 77},
    ExtendedKeyRow{PcKey::home, kPlain, 71},      ExtendedKeyRow{PcKey::end, kPlain, 79},
    ExtendedKeyRow{PcKey::page_up, kPlain, 73},   ExtendedKeyRow{PcKey::page_down, kPlain, 81},
    ExtendedKeyRow{PcKey::insert, kPlain, 82},    ExtendedKeyRow{PcKey::del, kPlain, 83},
    ExtendedKeyRow{PcKey::f1, kPlain, 59},        ExtendedKeyRow{PcKey::f2, kPlain, 60},
    ExtendedKeyRow{PcKey::f3, kPlain, 61},        ExtendedKeyRow{PcKey::f4, kPlain, 62},
    ExtendedKeyRow{PcKey::f5, kPlain, 63},        ExtendedKeyRow{PcKey::f6, kPlain, 64},
    ExtendedKeyRow{PcKey::f7, kPlain, 65},        ExtendedKeyRow{PcKey::f8, kPlain, 66},
    ExtendedKeyRow{PcKey::f9, kPlain, 67},        ExtendedKeyRow{PcKey::f10, kPlain, 68},
    ExtendedKeyRow{PcKey::f11, kPlain, 133},      ExtendedKeyRow{PcKey::f12, kPlain, 134},
    ExtendedKeyRow{PcKey::f1, kShift, 84},        ExtendedKeyRow{PcKey::f2, kShift, 85},
    ExtendedKeyRow{PcKey::f3, kShift, 86},        ExtendedKeyRow{PcKey::f4, kShift, 87},
    ExtendedKeyRow{PcKey::f5, kShift, 88},        ExtendedKeyRow{PcKey::f6, kShift, 89},
    ExtendedKeyRow{PcKey::f7, kShift, 90},        ExtendedKeyRow{PcKey::f8, kShift, 91},
    ExtendedKeyRow{PcKey::f9, kShift, 92},        ExtendedKeyRow{PcKey::f10, kShift, 93},
    ExtendedKeyRow{PcKey::f1, kCtrl, 94},         ExtendedKeyRow{PcKey::f2, kCtrl, 95},
    ExtendedKeyRow{PcKey::f3, kCtrl, 96},         ExtendedKeyRow{PcKey::f4, kCtrl, 97},
    ExtendedKeyRow{PcKey::f5, kCtrl, 98},         ExtendedKeyRow{PcKey::f6, kCtrl, 99},
    ExtendedKeyRow{PcKey::f7, kCtrl, 100},        ExtendedKeyRow{PcKey::f8, kCtrl, 101},
    ExtendedKeyRow{PcKey::f9, kCtrl, 102},        ExtendedKeyRow{PcKey::f10, kCtrl, 103},
    ExtendedKeyRow{PcKey::f1, kAlt, 104},         ExtendedKeyRow{PcKey::f2, kAlt, 105},
    ExtendedKeyRow{PcKey::f3, kAlt, 106},         ExtendedKeyRow{PcKey::f4, kAlt, 107},
    ExtendedKeyRow{PcKey::f5, kAlt, 108},         ExtendedKeyRow{PcKey::f6, kAlt, 109},
    ExtendedKeyRow{PcKey::f7, kAlt, 110},         ExtendedKeyRow{PcKey::f8, kAlt, 111},
    ExtendedKeyRow{PcKey::f9, kAlt, 112},         ExtendedKeyRow{PcKey::f10, kAlt, 113},
    ExtendedKeyRow{PcKey::left, kCtrl, 115},      ExtendedKeyRow{PcKey::right, kCtrl, 116},
    ExtendedKeyRow{PcKey::end, kCtrl, 117},       ExtendedKeyRow{PcKey::page_down, kCtrl, 118},
    ExtendedKeyRow{PcKey::home, kCtrl, 119},      ExtendedKeyRow{PcKey::page_up, kCtrl, 132},
    ExtendedKeyRow{PcKey::tab, kShift, 15},
};

// Letters are stored in lower case only, because alt_character_key_string folds its argument
// before comparing. An upper-case row would never match.
constexpr std::array kAltCharacters{
    AltCharacterRow{'q', 16}, AltCharacterRow{'w', 17}, AltCharacterRow{'e', 18},
    AltCharacterRow{'r', 19}, AltCharacterRow{'t', 20}, AltCharacterRow{'y', 21},
    AltCharacterRow{'u', 22}, AltCharacterRow{'i', 23}, AltCharacterRow{'o', 24},
    AltCharacterRow{'p', 25}, AltCharacterRow{'a', 30}, AltCharacterRow{'s', 31},
    AltCharacterRow{'d', 32}, AltCharacterRow{'f', 33}, AltCharacterRow{'g', 34},
    AltCharacterRow{'h', 35}, AltCharacterRow{'j', 36}, AltCharacterRow{'k', 37},
    AltCharacterRow{'l', 38}, AltCharacterRow{'z', 44}, AltCharacterRow{'x', 45},
    AltCharacterRow{'c', 46}, AltCharacterRow{'v', 47}, AltCharacterRow{'b', 48},
    AltCharacterRow{'n', 49}, AltCharacterRow{'m', 50}, AltCharacterRow{'1', 120},
    AltCharacterRow{'2', 121}, AltCharacterRow{'3', 122}, AltCharacterRow{'4', 123},
    AltCharacterRow{'5', 124}, AltCharacterRow{'6', 125}, AltCharacterRow{'7', 126},
    AltCharacterRow{'8', 127}, AltCharacterRow{'9', 128}, AltCharacterRow{'0', 129},
    AltCharacterRow{'-', 130}, AltCharacterRow{'=', 131},
};

}  // namespace

// Keys with strings of their own are settled in the switch. Whatever breaks out of it is looked up
// in kExtendedKeys, first with the modifiers as given and then, for cursor keys with Shift alone,
// without them.
std::string pc_key_string(PcKey key, Modifiers modifiers) {
  switch (key) {
    case PcKey::enter:
      // Alt is tested before Ctrl, so Ctrl+Alt+Enter gives nothing. Shift is not looked at, and
      // Shift+Enter gives the same carriage return as Enter.
      if (modifiers.alt) return {};
      return modifiers.ctrl ? "\n" : "\r";
    case PcKey::escape:
      return modifiers.alt ? std::string{} : std::string("\x1b");
    case PcKey::backspace:
      if (modifiers.alt) return {};
      // Ctrl turns code 8 into code 127; Shift makes no difference.
      return modifiers.ctrl ? "\x7f" : "\b";
    case PcKey::keypad_5:
      return {};
    case PcKey::tab:
      // Only the bare key gives code 9. Shift+Tab goes on to its table row and gives code 0 then
      // 15, while Ctrl+Tab and Alt+Tab find no row and end up empty.
      if (!modifiers.shift && !modifiers.ctrl && !modifiers.alt) return "\t";
      break;
    default:
      break;
  }
  // The PC gives most modifier combinations of extended keys no string of their own; Shift
  // alone leaves cursor keys as they are.
  Modifiers lookup = modifiers;
  // Shift+Left shows why there are two passes: no row has left with kShift, so the second pass
  // looks for left with kPlain and returns scan code 75.
  for (int attempt = 0; attempt < 2; ++attempt) {
    for (const auto& row : kExtendedKeys) {
      if (row.key == key && row.modifiers == lookup) return extended_key(std::uint8_t(row.scan_code));
    }
    // This range test relies on the order of PcKey, where up to del stand together. A key inserted
    // between them would also get the Shift fallback.
    const bool cursor_key = key >= PcKey::up && key <= PcKey::del;
    // Shift must be the only modifier for a second try. Ctrl+Shift+Left and Shift+F11 stop here
    // and give nothing.
    if (!cursor_key || !(lookup.shift && !lookup.ctrl && !lookup.alt)) break;
    lookup = kPlain;
  }
  return {};
}

std::string typed_character_bytes(char32_t character, const charset::CodePage& page) {
  const charset::PlainSpelling spelling = charset::plain_spelling(page, character);
  // A replacement would put a character in the input that was not typed, so the key is dropped
  // instead. Other spellings may be longer than one byte.
  if (spelling.kind == charset::PlainSpelling::Kind::kReplaced) return {};
  return spelling.text;
}

// Folding comes first, so 'Q' and 'q' both find the row of 'q' and give code 0 then 16.
std::string alt_character_key_string(char character) {
  const char lower = charset::ascii_lower(character);
  for (const auto& row : kAltCharacters) {
    if (row.character == lower) return extended_key(std::uint8_t(row.scan_code));
  }
  return {};
}

std::string ctrl_letter_key_string(char letter) {
  const char lower = charset::ascii_lower(letter);
  // The distance from 'a' plus one is the control code: 'C' becomes 'c', and 2 + 1 gives code 3.
  if (lower >= 'a' && lower <= 'z') return std::string(1, char(lower - 'a' + 1));
  return {};
}

// The cases name unshifted keycaps, so '6' gives code 30 but '^' falls through to the letter rule
// and gives nothing, as '7' does.
std::string ctrl_character_key_string(char character) {
  switch (character) {
    case '[': return "\x1b";
    case '\\': return "\x1c";
    case ']': return "\x1d";
    case '6': return "\x1e";
    case '-': return "\x1f";
    case '2': return extended_key(3);  // NUL has no key string of its own
    default: return ctrl_letter_key_string(character);
  }
}

std::string AltNumber::release() {
  // The Alt number that BASIC keeps for itself: typed with Alt on the keypad it gives nothing.
  constexpr int kSwallowedNumber = 253;
  // The copy lets the number be cleared before the tests below, so each way out leaves the object
  // ready for the next Alt press.
  const AltNumber typed = *this;
  clear();
  // A single code 0 never comes from the keyboard.
  if (!typed.typed_ || typed.number_ == 0 || typed.number_ == kSwallowedNumber) return {};
  // add_digit keeps the number below 256, so the cast loses nothing. Typing 3, 2, 1 goes through 3
  // and 32 to 321 % 256 = 65, which is 'A'.
  return ordinary_key(static_cast<std::uint8_t>(typed.number_));
}

// The spans refer to constant tables that last as long as the program, so callers may keep them.
std::span<const ExtendedKeyRow> extended_key_table() { return kExtendedKeys; }
std::span<const AltCharacterRow> alt_character_table() { return kAltCharacters; }

}  // namespace lexideck::console
