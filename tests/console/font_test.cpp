// The embedded console font: which glyphs share a bitmap, and that the CP437 table agrees with
// the Unicode table the font itself carries.
#include "console/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "charset/cp437.hpp"

namespace lexideck::console {
namespace {

using Bitmap = std::array<std::uint8_t, kCellHeight>;

Bitmap bitmap_of(int code) {
  Bitmap bitmap{};
  const auto rows = glyph_bitmap(static_cast<std::uint8_t>(code));
  std::copy(rows.begin(), rows.end(), bitmap.begin());
  return bitmap;
}

// Glyph recovery reads a blank cell as code 32 and relies on every other bitmap being unique.
TEST(ConsoleFont, OnlyTheBlankCodesShareABitmap) {
  std::map<Bitmap, std::vector<int>> codes_by_bitmap;
  for (int code = 0; code < 256; ++code) codes_by_bitmap[bitmap_of(code)].push_back(code);
  for (const auto& [bitmap, codes] : codes_by_bitmap) {
    if (bitmap == Bitmap{}) {
      EXPECT_EQ(codes, (std::vector<int>{0, 32, 255}));
    } else {
      EXPECT_EQ(codes.size(), 1u) << "codes " << codes.front() << " and " << codes.back()
                                  << " share a bitmap";
    }
  }
}

// The exit screen's red panel is made of code 219 and must come out solid.
TEST(ConsoleFont, FullBlockFillsItsCell) {
  Bitmap full;
  full.fill(0xFF);
  EXPECT_EQ(bitmap_of(219), full);
}

TEST(ConsoleFont, Cp437TableAgreesWithTheFontsUnicodeTable) {
  std::vector<int> codes;
  for (int code = 1; code < 32; ++code) codes.push_back(code);
  for (int code = 33; code < 256; ++code) codes.push_back(code);
  for (const int code : codes) {
    const auto listed = font_unicode(static_cast<std::uint8_t>(code));
    const char32_t ours = charset::cp437_to_unicode(static_cast<std::uint8_t>(code));
    EXPECT_NE(std::find(listed.begin(), listed.end(), ours), listed.end())
        << "code " << code << ": the CP437 table says U+" << std::hex << std::uppercase
        << std::uint32_t(ours) << ", the font lists U+" << (listed.empty() ? 0 : listed[0]);
  }
}

}  // namespace
}  // namespace lexideck::console
