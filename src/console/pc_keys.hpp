// The PC keyboard's key strings: what each key, with Shift, Ctrl or Alt, gives a program.
//
// Back-ends translate their own key events (ncurses key codes, SDL key symbols) into a `PcKey`
// with modifiers and ask this table for the key string, so every back-end gives the same strings.
// Ordinary keys give one character; extended keys give code 0 and the key's scan code; keys the
// PC swallows give nothing (an empty string).
#pragma once

#include <span>
#include <string>

#include "charset/code_page.hpp"

namespace lexideck::console {

enum class PcKey {
  enter, escape, backspace, tab,
  up, down, left, right, home, end, page_up, page_down, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  keypad_5,
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// The modifiers one at a time, as the tables of every back-end write them.
inline constexpr Modifiers kPlain{};
inline constexpr Modifiers kShift{true, false, false};
inline constexpr Modifiers kCtrl{false, true, false};
inline constexpr Modifiers kAlt{false, false, true};

// The key string of a key with modifiers; empty when the PC gives nothing for it.
std::string pc_key_string(PcKey key, Modifiers modifiers = {});

// Alt held with a character key: letters (either case), digits, '-' and '=' give code 0 and
// their scan code; anything else gives nothing.
std::string alt_character_key_string(char character);

// The bytes of `page` a character typed as text gives, as import writes it, so that what is typed
// matches what import stored: its own byte, else its plain letters where the page has them ("oe"
// for the ligature, "l" for a Polish l on page 437, "e" for é on 866); empty when import can only
// replace it. For a character outside ASCII.
std::string typed_character_bytes(char32_t character, const charset::CodePage& page);

// Ctrl held with a letter (either case): codes 1 to 26. Empty for anything else.
std::string ctrl_letter_key_string(char letter);

// Ctrl held with the key of `character` (unshifted, as on the keycap): the letters as above,
// '[' '\\' ']' 27 to 29, '6' 30 and '-' 31 (Ctrl-^ and Ctrl-_), and '2' (Ctrl-@) code 0 then 3.
// Empty for the keys the PC gives nothing for with Ctrl.
std::string ctrl_character_key_string(char character);

// A number typed on the keypad with Alt held, as the PC keyboard driver builds it: when Alt goes
// up it gives the character of that code.
class AltNumber {
 public:
  // One more keypad digit (0 to 9). The PC keeps only the low byte of a long number.
  void add_digit(int digit) {
    number_ = (number_ * 10 + digit) % 256;
    typed_ = true;
  }

  // Forgets the digits typed so far (another key spoils the number).
  void clear() { *this = {}; }

  // Alt went up: the key string of the number, empty when no digit was typed or the number gives
  // nothing (0, and 253, which BASIC keeps for itself). Forgets the number.
  std::string release();

 private:
  int number_ = 0;
  bool typed_ = false;
};

// One row of the table of extended keys, for tests and documentation.
struct ExtendedKeyRow {
  PcKey key;
  Modifiers modifiers;
  int scan_code;
};
std::span<const ExtendedKeyRow> extended_key_table();

struct AltCharacterRow {
  char character;
  int scan_code;
};
std::span<const AltCharacterRow> alt_character_table();

}  // namespace lexideck::console
