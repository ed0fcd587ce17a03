// Plain letters, from the compositions the transliteration table holds, and lower-casing text.
#include "charset/letters.hpp"

#include <array>

#include "charset/transliteration.hpp"

namespace lexideck::charset {

std::string cp437_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = cp437_lower(c);
  return lower;
}

std::string_view cp437_plain_letter(char c) {
  // One table of every code, made once: the base letter of each composed letter, and the few
  // letters that are no letter with an accent but are typed as two plain ones.
  static const std::array<std::string, 256> kPlain = [] {
    std::array<std::string, 256> plain;
    for (std::size_t i = 0; i < kCompositionCount; ++i) {
      plain[kCompositions[i].code] = std::string(1, static_cast<char>(kCompositions[i].base));
    }
    plain[0xE1] = "ss";  // ß
    plain[0x91] = "ae";  // æ
    plain[0x92] = "AE";  // Æ
    return plain;
  }();
  return kPlain[static_cast<unsigned char>(c)];
}

}  // namespace lexideck::charset
