// The embedded console font: which glyphs share a bitmap, and that the CP437 table agrees with
// the Unicode table the font itself carries.
#include "console/font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "charset/code_page.hpp"
#include "charset/cp437.hpp"
#include "console/screen.hpp"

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

// Every page's font: a code drawn on the screen reads back as that code (a blank one as 32), also
// where the font gives several codes one glyph, as Cyrillic and Latin capitals share theirs.
TEST(ConsoleFont, EveryCodeOfEveryPageReadsBackAsTheCodeDrawn) {
  for (const int page : charset::known_code_pages()) {
    const Font& font = Font::for_code_page(page);
    Screen screen;
    screen.set_font(font);
    for (int code = 0; code < 256; ++code) {
      const int row = 1 + code / kColumns;
      const int column = 1 + code % kColumns;
      screen.draw_glyph(row, column, static_cast<std::uint8_t>(code), 14);
    }
    for (int code = 0; code < 256; ++code) {
      const auto read = screen.recover_cell(1 + code / kColumns, 1 + code % kColumns);
      ASSERT_TRUE(read) << "page " << page << " code " << code;
      const bool blank = font.is_blank(static_cast<std::uint8_t>(code));
      EXPECT_EQ(read->character, blank ? 32 : code) << "page " << page;
      EXPECT_EQ(read->colour, blank ? 0 : 14) << "page " << page << " code " << code;
    }
  }
}

// The code drawn moves with its row when the screen scrolls, so a scrolled Cyrillic A still reads
// as Cyrillic; a Latin A drawn over it reads as Latin.
TEST(ConsoleFont, LookAlikesReadBackAsDrawnAfterAScroll) {
  const charset::CodePage& russian = *charset::find_code_page(866);
  const auto cyrillic_a = *russian.from_unicode(U'\u0410');
  Screen screen;
  screen.set_font(Font::for_code_page(866));
  ASSERT_TRUE(std::equal(screen.font().glyph('A').begin(), screen.font().glyph('A').end(),
                         screen.font().glyph(cyrillic_a).begin()))
      << "the fonts draw both A alike";
  screen.draw_glyph(3, 5, cyrillic_a, 7);
  screen.draw_glyph(3, 6, 'A', 7);
  screen.scroll_graphics_rows(1, 29);
  EXPECT_EQ(screen.recover_cell(2, 5), (CellGlyph{cyrillic_a, 7}));
  EXPECT_EQ(screen.recover_cell(2, 6), (CellGlyph{'A', 7}));
  screen.draw_glyph(2, 5, 'A', 7);
  EXPECT_EQ(screen.recover_cell(2, 5), (CellGlyph{'A', 7}));
}

// Which codes share a glyph, page by page: only look-alikes of one character or of letters of two
// scripts, never two different letters of one script.
TEST(ConsoleFont, CodesThatShareAGlyphLookAlikeByRight) {
  const charset::CodePage& pc = charset::default_code_page();
  for (const int page : charset::known_code_pages()) {
    const Font& font = Font::for_code_page(page);
    const charset::CodePage& table = *charset::find_code_page(page);
    for (const std::uint8_t code : font.codes_sharing_a_glyph()) {
      if (font.is_blank(code)) continue;
      for (int other = 0; other < 256; ++other) {
        const auto mine = font.glyph(code);
        const auto theirs = font.glyph(std::uint8_t(other));
        if (other == code || !std::equal(mine.begin(), mine.end(), theirs.begin())) continue;
        const char32_t a = table.to_unicode(code);
        const char32_t b = table.to_unicode(std::uint8_t(other));
        // The same character twice (the PC's graphic codes below 32 hold § and ¶), two dashes (a
        // hyphen and a soft one, a horizontal bar and a box line), or letters of two scripts
        // (Latin A, Cyrillic А, Greek Α).
        const auto script = [](char32_t c) {
          return c < 0x250 ? 0 : c < 0x400 ? 1 : c < 0x530 ? 2 : 3;
        };
        const bool same = a == b || (a < 32 && pc.to_unicode(code) == b) ||
                          (other < 32 && pc.to_unicode(std::uint8_t(other)) == a);
        const auto dash = [](char32_t c) {
          return c == U'-' || c == U'\u00AD' || c == U'\u2015' || c == U'\u2500';
        };
        const bool hyphens = dash(a) && dash(b);
        EXPECT_TRUE(same || hyphens || script(a) != script(b))
            << "page " << page << ": codes " << int(code) << " and " << other << " (U+" << std::hex
            << unsigned(a) << ", U+" << unsigned(b) << ") share a glyph";
      }
    }
  }
}

}  // namespace
}  // namespace lexideck::console
