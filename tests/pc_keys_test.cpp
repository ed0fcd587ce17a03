// The PC key strings every back-end shares: walks the whole table.
#include "console/pc_keys.hpp"

#include <gtest/gtest.h>

#include <set>

namespace lexideck::console {
namespace {

// The character list makes a string of exactly two characters, so the leading zero is kept; built
// from a plain C string it would end there and be empty. ext(72) is a zero followed by 'H'.
std::string ext(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

TEST(PcKeys, EveryExtendedKeyGivesCodeZeroAndItsScanCode) {
  std::set<int> seen;
  for (const auto& row : extended_key_table()) {
    EXPECT_EQ(pc_key_string(row.key, row.modifiers), ext(row.scan_code)) << row.scan_code;
    // One set serves both loops, so a scan code listed in both tables fails as surely as one
    // listed twice in the same table.
    EXPECT_TRUE(seen.insert(row.scan_code).second) << "scan code twice: " << row.scan_code;
  }
  for (const auto& row : alt_character_table()) {
    EXPECT_EQ(alt_character_key_string(row.character), ext(row.scan_code)) << row.character;
    EXPECT_TRUE(seen.insert(row.scan_code).second) << "scan code twice: " << row.scan_code;
  }
  // The arrows the help viewer turns pages with end in K and M.
  EXPECT_EQ(pc_key_string(PcKey::left), std::string("\0K", 2));
  EXPECT_EQ(pc_key_string(PcKey::right), std::string("\0M", 2));
}

TEST(PcKeys, OrdinaryKeysAndKeysThatGiveNothing) {
  struct Case {
    PcKey key;
    Modifiers modifiers;
    std::string expected;
  };
  // The three flags are given by position: shift, ctrl, alt. Reordering the fields of Modifiers
  // would still compile and silently test other keys.
  const Modifiers alt{false, false, true}, ctrl{false, true, false}, shift{true, false, false};
  for (const Case& c : {Case{PcKey::enter, {}, "\r"}, Case{PcKey::escape, {}, "\x1b"},
                        Case{PcKey::backspace, {}, "\b"}, Case{PcKey::tab, {}, "\t"},
                        Case{PcKey::up, shift, ext(72)}, Case{PcKey::enter, alt, ""},
                        Case{PcKey::escape, alt, ""}, Case{PcKey::backspace, alt, ""},
                        Case{PcKey::keypad_5, {}, ""}, Case{PcKey::up, ctrl, ""},
                        Case{PcKey::f11, shift, ""}, Case{PcKey::tab, alt, ""}}) {
    EXPECT_EQ(pc_key_string(c.key, c.modifiers), c.expected);
  }
  EXPECT_EQ(alt_character_key_string('Q'), ext(16));
  EXPECT_EQ(alt_character_key_string(','), "");
  EXPECT_EQ(ctrl_letter_key_string('c'), "\x03");
  EXPECT_EQ(ctrl_letter_key_string('Z'), "\x1a");
  EXPECT_EQ(ctrl_letter_key_string('1'), "");
  // Masking to the low five bits is not enough here: it takes '[' (0x5B) to 0x1B, but would take
  // '6' to 0x16 and '=' to 0x1D, where 0x1E and nothing are expected. The '2' entry needs its
  // explicit length because its string starts with a zero.
  for (const auto& [character, expected] :
       {std::pair<char, std::string>{'[', "\x1b"}, {'\\', "\x1c"}, {']', "\x1d"}, {'6', "\x1e"},
        {'-', "\x1f"}, {'2', std::string("\0\x03", 2)}, {'C', "\x03"}, {'1', ""}, {'=', ""}}) {
    EXPECT_EQ(ctrl_character_key_string(character), expected) << character;
  }
}

TEST(PcKeys, AltNumberGivesTheLowByteOfItsDigitsWhenAltGoesUp) {
  AltNumber number;
  EXPECT_EQ(number.release(), "");  // Alt alone
  for (const int digit : {6, 5}) number.add_digit(digit);
  EXPECT_EQ(number.release(), "A");
  EXPECT_EQ(number.release(), "");  // released once
  // 321 - 256 = 65, the code of 'A'. This also shows that release starts the number afresh: digits
  // added onto a kept 65 would make 65321, whose low byte is 41.
  for (const int digit : {3, 2, 1}) number.add_digit(digit);  // 321 keeps 65
  EXPECT_EQ(number.release(), "A");
  for (const int digit : {2, 5, 3}) number.add_digit(digit);
  EXPECT_EQ(number.release(), "");
  for (const int digit : {2, 5, 6}) number.add_digit(digit);  // 256 keeps 0
  EXPECT_EQ(number.release(), "");
  number.add_digit(7);
  // Without the clear, the pending 7 would come out at the next release.
  number.clear();
  EXPECT_EQ(number.release(), "");
}

struct TypedCase {
  int page;
  char32_t character;
  std::string bytes;
};

// A character typed as text: the page's own byte, else the plain letters import writes for it
// where the page has them, else nothing.
TEST(PcKeys, TypedCharactersBecomeThePagesBytes) {
  const TypedCase cases[] = {
      {866, U'д', "\xA4"},           // the page's own letter
      {852, U'ł', "\x88"},
      {737, U'ά', "\xE1"},
      {857, U'ı', "\x8D"},
      {850, U'Ê', "\xD2"},
      {437, U'ä', "\x84"},           // page 437 as ever
      {437, U'ł', "l"},              // a letter the page lacks as its plain letter
      {866, U'é', "e"},
      {866, U'œ', "oe"},
      {437, U'д', ""},               // no plain spelling in page 437
      {852, U'ä', "\x84"},           // in 852 too
      {737, U'я', ""},               // a Cyrillic letter has none in the Greek page
  };
  for (const TypedCase& c : cases) {
    EXPECT_EQ(typed_character_bytes(c.character, *charset::find_code_page(c.page)), c.bytes)
        << "page " << c.page << " U+" << std::hex << unsigned(c.character);
  }
}

}  // namespace
}  // namespace lexideck::console
