// UTF-8 to CP437 for import: direct codes, spellings, '?' and the counts of each.
#include "tools/import/cp437.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lexideck::tools {
namespace {

TEST(Cp437EncoderTest, WritesEachCharacterTheNearestSafeWay) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  const std::vector<Case> cases = {
      {"plain text, 123", "plain text, 123"},
      {"caf\u00e9 \u00fcber \u00c7a", "caf\x82 \x81" "ber \x80" "a"},  // the PC set has these
      {"e\u0301t\u00e9", "\x82t\x82"},                    // a letter and its accent, composed
      {"\u0151 \u0148 \u00f5", "o n o"},                  // accents the PC set lacks are dropped
      {"\u0133s \u0132 \u0153uvre \ufb01n", "ijs IJ oeuvre fin"},  // ligatures split
      {"\u2018a\u2019 \u201cb\u201d \u2013 \u2026", "'a' \"b\" - ..."},
      {"\u0259 \u4e2d", "? ?"},                           // no clear equivalent
      {"a\u2192b \u2022 \u2194", "a->b * <->"},            // would be unsafe codes 26, 7 and 29
      {"\u266a\u25b2\u2640", "???"},                      // unsafe codes without a spelling
      {"\u263a\u2190", "\x01\x1b"},                       // printable low codes pass
      {"tab\there\r\nline", "tab\there\r\nline"},         // the writer quotes line ends
      {std::string("nul\0bell\a eof\x1a", 14), "nul?bell? eof?"},
      {"\xff\xc3", "??"},                                 // not UTF-8
      {"a\u00adb\u200bc", "abc"},                         // invisible ones vanish
      {"\xef\xbf\xbd", "?"},                              // a real replacement character
  };
  for (const Case& c : cases) {
    Cp437Encoder encoder;
    EXPECT_EQ(encoder.encode(c.utf8), c.cp437) << c.utf8;
  }
}

TEST(Cp437EncoderTest, CountsWhatItChanged) {
  Cp437Encoder encoder;
  encoder.encode("\u0133 \u0133 \u2010 caf\u00e9 e\u0301");
  encoder.encode("\u0259\u0259\u0259 \u4e2d \xff\xfe \u0301");
  const EncodingCounts& counts = encoder.counts();
  EXPECT_EQ(counts.spelled.at(0x0133), 2u);
  EXPECT_EQ(counts.spelled.at(0x2010), 1u);
  EXPECT_EQ(counts.spelled.at(0x0301), 1u);  // the lone accent; the composed one is no change
  EXPECT_EQ(counts.spelled_total(), 4u);
  EXPECT_EQ(counts.replaced.at(0x0259), 3u);
  EXPECT_EQ(counts.replaced.at(0x4E2D), 1u);
  EXPECT_EQ(counts.malformed, 2u);
  EXPECT_EQ(counts.replaced_total(), 6u);
  EXPECT_EQ(counts.spelled.count(0x00E9), 0u);
}

TEST(Cp437EncoderTest, DescribesCharactersSafely) {
  EXPECT_EQ(describe_character(0x0259), "U+0259 (\u0259)");
  EXPECT_EQ(describe_character(0x202E), "U+202E");  // a direction override is never shown
  EXPECT_EQ(describe_character(0x0301), "U+0301");  // nor an accent that would join the text
  EXPECT_EQ(describe_character(0x0007), "U+0007");
}

}  // namespace
}  // namespace lexideck::tools
