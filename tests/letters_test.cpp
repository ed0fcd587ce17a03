// Letter case and plain letters of the PC character set.
#include "charset/letters.hpp"

#include <gtest/gtest.h>

#include <string>

#include "charset/cp437.hpp"
#include "charset/transliteration.hpp"

namespace lexideck::charset {
namespace {

// The capitals of Latin-1 and of Greek lie 32 below their small letters in Unicode.
bool is_capital(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
         (c >= 0x391 && c <= 0x3A9 && c != 0x3A2);
}

TEST(Cp437Letters, ACapitalLowersWhereThePageHasItsSmallLetter) {
  int pairs = 0;
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    const char32_t character = cp437_to_unicode(static_cast<std::uint8_t>(code));
    char expected = c;
    if (is_capital(character)) {
      if (const auto small = unicode_to_cp437(character + 32)) expected = static_cast<char>(*small);
    }
    EXPECT_EQ(cp437_lower(c), expected) << "code " << code;
    pairs += expected != c;
  }
  EXPECT_EQ(pairs, 26 + 8 + 2);  // A to Z, Ç Ü É Ä Å Æ Ö Ñ, Σ Φ
  EXPECT_EQ(cp437_lower(std::string_view("\x8E" "RGER \x90T\x90 \xE1")), "\x84rger \x82t\x82 \xE1");
}

TEST(Cp437Letters, PlainLettersAreTheLettersWithoutTheirAccents) {
  for (std::size_t i = 0; i < kCompositionCount; ++i) {
    const char code = static_cast<char>(kCompositions[i].code);
    EXPECT_EQ(cp437_plain_letter(code), std::string(1, static_cast<char>(kCompositions[i].base)))
        << static_cast<int>(kCompositions[i].code);
  }
  struct Case {
    char code;
    std::string_view plain;
  };
  const Case cases[] = {
      {'\xE1', "ss"}, {'\x91', "ae"}, {'\x92', "AE"},  // ß æ Æ
      {'a', ""},      {'\xE0', ""},   {'\xE6', ""},    // a α µ: no accent to drop
      {'\x9B', ""},   {'\x01', ""},                    // ¢, a low code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_plain_letter(c.code), c.plain) << static_cast<int>(c.code);
  }
}

}  // namespace
}  // namespace lexideck::charset
