// One character to the CP437 spelling import writes and typed text is looked up by.
#include "charset/transliteration.hpp"

#include <gtest/gtest.h>

#include <string>

#include "charset/cp437.hpp"

namespace lexideck::charset {
namespace {

using Kind = Cp437Spelling::Kind;

TEST(Transliteration, SpellsEachCharacterTheNearestSafeWay) {
  struct Case {
    char32_t character;
    Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {U'a', Kind::kDirect, "a"},         {U'\t', Kind::kDirect, "\t"},
      {U'\n', Kind::kDirect, "\n"},       {0x00E9, Kind::kDirect, "\x82"},   // é
      {0x00DF, Kind::kDirect, "\xE1"},    {0x263A, Kind::kDirect, "\x01"},   // a safe low code
      {0x0151, Kind::kSpelled, "o"},      {0x0133, Kind::kSpelled, "ij"},    // ő, ĳ
      {0x2019, Kind::kSpelled, "'"},      {0x2192, Kind::kSpelled, "->"},    // code 26 is unsafe
      {0x00AD, Kind::kSpelled, ""},       {0x0301, Kind::kSpelled, ""},      // dropped
      {0x0259, Kind::kReplaced, "?"},     {0x266A, Kind::kReplaced, "?"},    // code 13 unsafe
      {0x0000, Kind::kReplaced, "?"},     {0x001A, Kind::kReplaced, "?"},
      {0x007F, Kind::kReplaced, "?"},     {0x10FFFF, Kind::kReplaced, "?"},
  };
  for (const Case& c : cases) {
    const Cp437Spelling spelling = plain_cp437(c.character);
    EXPECT_EQ(spelling.kind, c.kind) << std::hex << static_cast<unsigned>(c.character);
    EXPECT_EQ(spelling.text, c.text) << std::hex << static_cast<unsigned>(c.character);
  }
}

// Whatever the character, no byte comes back that a data file cannot carry or that acts when
// printed; and a direct code is the character's own.
TEST(Transliteration, NoCharacterGivesAnUnsafeByte) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c == '\t' || c == '\r' || c == '\n') continue;
    const Cp437Spelling spelling = plain_cp437(c);
    for (const char byte : spelling.text) {
      const auto code = static_cast<unsigned char>(byte);
      const bool unsafe = code == 0 || code == 7 || (code >= 9 && code <= 13) || code == 26 ||
                          (code >= 28 && code <= 31);
      ASSERT_FALSE(unsafe)
          << std::hex << static_cast<unsigned>(c) << " gives code " << std::dec << int(code);
    }
    if (spelling.kind == Kind::kDirect) {
      ASSERT_EQ(spelling.text.size(), 1u);
      ASSERT_EQ(unicode_to_cp437(c), static_cast<std::uint8_t>(spelling.text[0]));
    }
  }
}

TEST(Transliteration, ComposesOnlyWhatThePcHas) {
  EXPECT_EQ(composed_cp437(U'e', 0x0301), 0x82);
  EXPECT_EQ(composed_cp437(U'u', 0x0308), 0x81);
  EXPECT_FALSE(composed_cp437(U'o', 0x030B).has_value());  // ő is not in the set
  EXPECT_FALSE(composed_cp437(U'x', 0x0301).has_value());
}

TEST(Transliteration, TablesAreSorted) {
  for (std::size_t i = 1; i < kSpellingCount; ++i) {
    EXPECT_LT(kSpellings[i - 1].character, kSpellings[i].character);
  }
  for (std::size_t i = 1; i < kCompositionCount; ++i) {
    EXPECT_LT(std::pair(kCompositions[i - 1].base, kCompositions[i - 1].mark),
              std::pair(kCompositions[i].base, kCompositions[i].mark));
  }
}

}  // namespace
}  // namespace lexideck::charset
