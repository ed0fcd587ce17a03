// Lower-casing text, and plain letters from page 437.
#include "charset/letters.hpp"

#include "charset/code_page.hpp"

namespace lexideck::charset {

std::string cp437_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = cp437_lower(c);
  return lower;
}

std::string_view cp437_plain_letter(char c) {
  return default_code_page().plain_letter(static_cast<unsigned char>(c));
}

}  // namespace lexideck::charset
