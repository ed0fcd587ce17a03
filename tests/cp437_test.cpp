// The CP437 table, the UTF-8 edges and ASCII letter case.
#include "charset/cp437.hpp"

#include "charset/ascii.hpp"

#include <gtest/gtest.h>

namespace lexideck::charset {
namespace {

// Literal bytes and code points are held against the charset functions: letter folding first, then
// single codes in both directions, then whole strings and malformed UTF-8. The tests share no
// state, so their order does not matter.
TEST(AsciiCase, OnlyTheLettersAToZFold) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"LDECK.DAT", "ldeck.dat", true},
      {"Eng-Nld.Dic", "eng-NLD.dic", true},
      {"ldeck.da", "ldeck.dat", false},
      {"a[", "A{", false},            // '[' and '{' are 32 apart but no letters
      {"@", "`", false},
      {"\x90", "\x82", false},        // E and e with acute in CP437: bytes above 127 stay
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
  }
}

TEST(Cp437, EveryCodeButZeroRoundTrips) {
  for (int code = 1; code < 256; ++code) {
    const char32_t c = cp437_to_unicode(static_cast<std::uint8_t>(code));
    EXPECT_GE(c, 0x20u) << "code " << code << " must not map to a control character";
    // Stops the test on an empty result, because the next line dereferences it.
    ASSERT_TRUE(unicode_to_cp437(c).has_value()) << code;
    EXPECT_EQ(*unicode_to_cp437(c), code);
  }
  // Code 0 stays out of the loop because it shares the space with code 32, and a space can convert
  // back only to 32.
  EXPECT_EQ(cp437_to_unicode(0), U' ');
}

TEST(Cp437, KnownCharacters) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
  };
  for (const Case& c : {Case{1, 0x263A}, Case{27, 0x2190}, Case{127, 0x2302}, Case{0x80, 0xC7},
                        Case{0xB2, 0x2593}, Case{0xC4, 0x2500}, Case{0xDB, 0x2588},
                        Case{0xE1, 0xDF}, Case{0xFF, 0xA0}}) {
    EXPECT_EQ(cp437_to_unicode(c.code), c.unicode) << int(c.code);
  }
  // Encoding takes more characters than decoding gives: 0xE1 decodes to U+00DF, so U+03B2 does not
  // survive a round trip.
  EXPECT_EQ(unicode_to_cp437(0x03B2), 0xE1);  // beta typed for sharp s
  EXPECT_FALSE(unicode_to_cp437(0x20AC).has_value());  // the euro sign is not in the set
}

TEST(Utf8, ConvertsBothWaysAndReplacesWhatIsMissing) {
  // Byte 0x1B must come out as a visible arrow, not as an escape that starts a terminal sequence.
  EXPECT_EQ(cp437_to_utf8("caf\x82 \x1b[2J"), "caf\u00e9 \u2190[2J");
  EXPECT_EQ(utf8_to_cp437("caf\u00e9 \u20ac"), "caf\x82 ?");
  EXPECT_EQ(utf8_to_cp437("tab\there"), "tab\there");
  EXPECT_EQ(utf8_to_cp437(std::string_view("a\0b", 3)), "a?b");
}

TEST(Utf8, MalformedInputAlwaysAdvances) {
  // One byte goes per call, however long the bad sequence: "\xED\xA0\x80" leaves two bytes. A loop
  // that runs until the text is empty therefore ends.
  for (std::string_view bad : {"\xC3", "\xE2\x82", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "\x80"}) {
    std::string_view text = bad;
    EXPECT_EQ(take_utf8(text), 0xFFFDu);
    EXPECT_EQ(text.size(), bad.size() - 1);
  }
  std::string out;
  append_utf8(out, 0x1F600);
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace lexideck::charset
