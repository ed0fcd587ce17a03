// The output check.
#include "output_check.hpp"

#include <string_view>

#include "charset/cp437.hpp"

namespace lexideck::console::terminal::testing {

std::string foreign_controls(const std::string& output) {
  std::string_view text(output);
  while (!text.empty()) {
    const char32_t c = charset::take_utf8(text);
    if (c >= 0x80 && c < 0xA0) return "C1 code " + std::to_string(unsigned(c));
    if (c == 0x7F) return "DEL";
    if (c >= 0x20) continue;
    // Line and cursor controls, the bell, and the character set shifts some terminfo entries
    // put in their attribute strings.
    if (c == '\r' || c == '\n' || c == '\b' || c == '\t' || c == '\a' || c == 0x0E || c == 0x0F) {
      continue;
    }
    if (c != 0x1B) return "control code " + std::to_string(unsigned(c));
    if (text.empty()) return "lone Esc";
    const char kind = text[0];
    text.remove_prefix(1);
    if (kind == '[') {
      while (!text.empty() && text[0] >= 0x20 && text[0] <= 0x3F) text.remove_prefix(1);
      if (text.empty()) return "unfinished control sequence";
      const char final_byte = text[0];
      text.remove_prefix(1);
      // Cursor moves, erasing, inserting and deleting, scrolling, modes, colours.
      if (std::string_view("ABCDEFGHJKLMPSTXZ@`abdfhlmrstq").find(final_byte) ==
          std::string_view::npos) {
        return std::string("control sequence ending in ") + final_byte;
      }
    } else if (kind == '(' || kind == ')') {
      if (text.empty()) return "unfinished character set choice";
      text.remove_prefix(1);
    } else if (std::string_view("78=>M").find(kind) == std::string_view::npos) {
      return std::string("escape ") + kind;
    }
  }
  return {};
}

}  // namespace lexideck::console::terminal::testing
