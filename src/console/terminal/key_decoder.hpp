// Turns what the terminal sends, one unit at a time, into key strings: a typed character, or a
// key that terminfo named (a row of the key table), or something else that has no PC form.
//
// Esc is told apart from Alt combinations by what follows it at once: terminals send Alt with a
// key as Esc and that key in one go, so a unit that is already there after an Esc belongs to it.
// An escape sequence that no terminfo entry names (focus reports, unknown modifier forms) is
// taken whole and gives nothing.
#pragma once

#include <optional>
#include <string>

#include "console/terminal/key_table.hpp"

namespace lexideck::console::terminal {

struct InputUnit {
  enum class Kind {
    character,  // `character` was typed
    table_key,  // `row` of the key table was sent
    other_key,  // a key or event without a PC form (a mouse report, a key no row names)
  };
  Kind kind = Kind::other_key;
  char32_t character = 0;
  const TerminalKeyRow* row = nullptr;

  static InputUnit typed(char32_t c) { return {Kind::character, c, nullptr}; }
  static InputUnit key(const TerminalKeyRow& r) { return {Kind::table_key, 0, &r}; }
  static InputUnit other() { return {}; }
};

// Where the units come from. `next` never blocks for long: it gives the next unit already sent,
// after at most the short Esc delay when `after_escape` is set, or nothing.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual std::optional<InputUnit> next(bool after_escape) = 0;
};

// The key string that `first` (with whatever belongs to it) gives; empty when it gives nothing.
std::string decode_key(const InputUnit& first, InputSource& source);

}  // namespace lexideck::console::terminal
