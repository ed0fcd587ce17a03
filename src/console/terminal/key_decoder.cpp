// Esc, Alt combinations and stray escape sequences.
#include "console/terminal/key_decoder.hpp"

namespace lexideck::console::terminal {
namespace {

constexpr char32_t kEscape = 27;
constexpr char32_t kControlSequenceIntroducer = '[';
constexpr char32_t kSingleShiftThree = 'O';

bool is_character(const std::optional<InputUnit>& unit) {
  return unit && unit->kind == InputUnit::Kind::character;
}

// The rest of a control sequence after Esc [: parameter and intermediate bytes up to a final
// byte. Stops early at anything else, or when nothing more has come.
void skip_control_sequence(InputSource& source) {
  for (;;) {
    const std::optional<InputUnit> unit = source.next(false);
    if (!is_character(unit)) return;
    const char32_t c = unit->character;
    if (c >= 0x40 && c <= 0x7E) return;     // final byte
    if (c < 0x20 || c > 0x3F) return;       // not part of a sequence after all
  }
}

}  // namespace

std::string decode_key(const InputUnit& first, InputSource& source) {
  switch (first.kind) {
    case InputUnit::Kind::table_key:
      return key_string(*first.row);
    case InputUnit::Kind::other_key:
      return {};
    case InputUnit::Kind::character:
      break;
  }
  if (first.character != kEscape) return character_key_string(first.character);

  const std::optional<InputUnit> second = source.next(true);
  if (!second) return character_key_string(kEscape);
  // Alt with a cursor or function key, or Esc and a key sent together: no PC form.
  if (second->kind != InputUnit::Kind::character) return {};
  const char32_t c = second->character;
  if (c == kControlSequenceIntroducer) {
    skip_control_sequence(source);
    return {};
  }
  if (c == kSingleShiftThree) {
    // Alone it is Alt-O; with a byte after it, a sequence no terminfo entry names.
    if (source.next(false)) return {};
    return alt_character_key_string('O');
  }
  if (c < 0x80) return alt_character_key_string(static_cast<char>(c));
  return {};  // Alt with a character outside ASCII
}

}  // namespace lexideck::console::terminal
