// The code pages: each page's round trip, a few characters of each checked by hand, page 437
// against the cp437 functions, letter case and plain letters per page, and the fifth field's rule.
#include "charset/code_page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charset/cp437.hpp"
#include "charset/letters.hpp"
#include "datafiles/data_files.hpp"

namespace lexideck::charset {
namespace {

struct PageCase {
  int number;
  std::uint8_t code;   // a byte of the page
  char32_t character;  // what the PC shows for it
  std::vector<std::uint8_t> undefined;
};

const PageCase kPages[] = {
    {437, 0x82, U'é', {}},   {737, 0x80, U'Α', {}},   {775, 0x80, U'Ć', {}},
    {850, 0x9B, U'ø', {}},   {852, 0x88, U'ł', {}},   {852, 0xA5, U'ą', {}},
    {855, 0xA0, U'а', {}},   {857, 0x8D, U'ı', {0xD5, 0xE7, 0xF2}},
    {857, 0x98, U'İ', {0xD5, 0xE7, 0xF2}},            {860, 0x84, U'ã', {}},
    {861, 0x8B, U'Ð', {}},   {863, 0x84, U'Â', {}},   {865, 0x9B, U'ø', {}},
    {866, 0x80, U'А', {}},   {866, 0xF1, U'ё', {}},
    {869, 0xA4, U'Α', {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x87, 0x93, 0x94}},
};

TEST(CodePage, EveryPageTheProgramKnowsIsFoundByItsNumber) {
  const auto known = known_code_pages();
  EXPECT_TRUE(std::is_sorted(known.begin(), known.end()));
  for (int number : {437, 737, 775, 850, 852, 855, 857, 866}) {
    EXPECT_NE(std::find(known.begin(), known.end(), number), known.end()) << number;
  }
  for (int number : known) {
    const CodePage* page = find_code_page(number);
    ASSERT_NE(page, nullptr) << number;
    EXPECT_EQ(page->number(), number);
  }
  for (int number : {0, 1, 436, 438, 862, 1251, 65001}) EXPECT_EQ(find_code_page(number), nullptr);
  EXPECT_EQ(default_code_page().number(), 437);
}

TEST(CodePage, EachByteShowsItsCharacterAndComesBackFromIt) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(c.number);
    const CodePage* page = find_code_page(c.number);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->to_unicode(c.code), c.character);
    EXPECT_EQ(page->to_unicode(0), U' ');
    for (int code = 1; code < 256; ++code) {
      const auto byte = static_cast<std::uint8_t>(code);
      const char32_t character = page->to_unicode(byte);
      // The low codes are the PC's graphic characters on every page: never a control code.
      if (code < 128) {
        EXPECT_EQ(character, cp437_to_unicode(byte)) << code;
      }
      EXPECT_GE(character, 0x20u) << code;
      EXPECT_FALSE(character >= 0x7F && character < 0xA0) << code;
      if (std::find(c.undefined.begin(), c.undefined.end(), byte) != c.undefined.end()) {
        EXPECT_EQ(character, U' ') << code;
        continue;
      }
      const auto back = page->from_unicode(character);
      ASSERT_TRUE(back.has_value()) << code;
      if (code == 0x14 || code == 0x15) {
        // ¶ and §: where the page has them among its letters too, that byte is given.
        EXPECT_EQ(page->to_unicode(*back), character) << code;
        continue;
      }
      EXPECT_EQ(*back, byte) << code;
      const std::string bytes(1, static_cast<char>(code));
      EXPECT_EQ(page->from_utf8(page->to_utf8(bytes)), bytes) << code;
    }
    EXPECT_FALSE(page->from_unicode(0).has_value());
    EXPECT_FALSE(page->from_unicode(0x4E00).has_value());  // no page holds Chinese
  }
}

TEST(CodePage, Page437IsTheCp437FunctionsByteForByte) {
  const CodePage& page = default_code_page();
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(page.to_unicode(byte), cp437_to_unicode(byte)) << code;
    EXPECT_EQ(page.lower(byte), static_cast<unsigned char>(cp437_lower(static_cast<char>(code))))
        << code;
    EXPECT_EQ(page.plain_letter(byte), cp437_plain_letter(static_cast<char>(code))) << code;
  }
  for (char32_t character = 0; character < 0x10000; ++character) {
    EXPECT_EQ(page.from_unicode(character), unicode_to_cp437(character)) << int(character);
  }
  // The look-alikes people type for the PC's characters.
  EXPECT_EQ(page.from_unicode(0x03B2), 0xE1);  // β for ß
  EXPECT_EQ(page.from_unicode(0x03BC), 0xE6);  // μ for µ
  EXPECT_EQ(page.from_unicode(0x2126), 0xEA);  // the ohm sign for Ω
}

TEST(CodePage, ConvertsWholeTextThroughThePage) {
  const CodePage& russian = *find_code_page(866);
  EXPECT_EQ(russian.from_utf8("дом, house"), "\xA4\xAE\xAC, house");
  EXPECT_EQ(russian.to_utf8("\xA4\xAE\xAC, house"), "дом, house");
  EXPECT_EQ(russian.from_utf8("θάλασσα"), "???????");
  EXPECT_EQ(russian.from_utf8("é", '#'), "#");
  const CodePage& greek = *find_code_page(737);
  EXPECT_EQ(greek.to_utf8(greek.from_utf8("θάλασσα")), "θάλασσα");
  EXPECT_EQ(greek.from_unicode(0x00B5), greek.from_unicode(0x03BC));  // the micro sign for μ
  const CodePage& polish = *find_code_page(852);
  EXPECT_EQ(polish.to_utf8(polish.from_utf8("łódź")), "łódź");
}

struct LetterCase {
  int number;
  std::string_view capital;  // UTF-8
  std::string_view small;    // its lower case, UTF-8
  std::string_view plain;    // the plain letters of the small one, UTF-8
};

TEST(CodePage, LowerCaseAndPlainLettersArePerPage) {
  const LetterCase cases[] = {
      {866, "Ж", "ж", ""},    {866, "Ё", "ё", "е"},   {855, "Љ", "љ", ""},
      {737, "Ω", "ω", ""},    {737, "Ά", "ά", "α"},   {852, "Ł", "ł", "l"},
      {852, "Ś", "ś", "s"},   {857, "Ş", "ş", "s"},   {857, "İ", "i", ""},
      {775, "Ą", "ą", "a"},   {850, "Ê", "ê", "e"},   {850, "Ø", "ø", "o"},
      {437, "É", "é", "e"},   {437, "Σ", "σ", ""},    {861, "Þ", "þ", "th"},
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(std::string(c.capital) + " " + std::to_string(c.number));
    const CodePage& page = *find_code_page(c.number);
    const std::string capital = page.from_utf8(c.capital);
    const std::string small = page.from_utf8(c.small);
    ASSERT_EQ(capital.size(), 1u);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(page.lower(static_cast<std::uint8_t>(capital[0])),
              static_cast<std::uint8_t>(small[0]));
    EXPECT_EQ(page.lower(capital), small);
    EXPECT_EQ(page.to_utf8(page.plain_letter(static_cast<std::uint8_t>(small[0]))), c.plain);
  }
  // A capital whose small letter the page lacks stays as it is: 437 has Γ but no γ.
  const CodePage& pc = default_code_page();
  EXPECT_EQ(pc.lower(*pc.from_unicode(U'Γ')), *pc.from_unicode(U'Γ'));
  // ASCII folds the same way on every page, Turkish too.
  for (int number : known_code_pages()) {
    EXPECT_EQ(find_code_page(number)->lower(std::string_view("ABC Iz")), "abc iz") << number;
  }
}

}  // namespace
}  // namespace lexideck::charset

namespace lexideck::datafiles {
namespace {

TEST(CodePageField, IsThePageNumberInDecimalDigits) {
  struct Case {
    std::string_view field;
    std::optional<int> number;
  };
  const Case cases[] = {
      {"866", 866},          {"437", 437},         {"0850", 850},  {"", kDefaultCodePage},
      {"1", 1},              {"99999", 99999},     {"100000", {}}, {"866 ", {}},
      {"-866", {}},          {"+866", {}},         {"cp866", {}},  {"8 66", {}},
      {"\xD9\xA8", {}},      {std::string_view("866\0", 4), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code_page_number(c.field), c.number) << '"' << c.field << '"';
  }
}

}  // namespace
}  // namespace lexideck::datafiles
