// The console's 8x16 fonts, one for each code page the program knows, embedded at build time
// from the system's console fonts; and the PC font's own Unicode table.
//
// Page 437 is the PC font glyph for glyph. Another page's font draws each byte as the glyph a
// console font gives that byte's character in the page (src/console/fontgen says which fonts).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/geometry.hpp"

namespace lexideck::console {

using GlyphRows = std::array<std::uint8_t, kCellHeight>;

class Font {
 public:
  // The font of a code page; page 437's for a page that has none of its own.
  static const Font& for_code_page(int number);
  // Page 437's.
  static const Font& pc();

  int code_page() const { return code_page_; }

  // Sixteen rows of one glyph (a cell of kCellWidth by kCellHeight), top row first; the high bit
  // of a row is its leftmost pixel.
  std::span<const std::uint8_t, kCellHeight> glyph(std::uint8_t code) const {
    return std::span<const std::uint8_t, kCellHeight>(glyphs_[code], kCellHeight);
  }
  bool is_blank(std::uint8_t code) const { return blank_[code]; }

  // Draws a glyph over a whole cell of a raster of colour numbers: its pixels in `ink`, the rest
  // in `paper`. `top_left` is the cell's first pixel; a raster row holds `stride` pixels.
  void blit(std::uint8_t code, std::uint8_t ink, std::uint8_t paper, std::uint8_t* top_left,
            std::size_t stride) const;

  // The code a glyph's rows show: the blank rows as 32; rows several codes share (a Latin and a
  // Cyrillic A, say) as `drawn` when it is one of them, else as the lowest; nothing for rows that
  // are no glyph of the font.
  std::optional<std::uint8_t> code_of(const GlyphRows& rows, std::uint8_t drawn) const;

  // The codes whose glyph is the same as another code's, lowest first (none but the blank ones,
  // 0, 32 and 255, in page 437).
  std::vector<std::uint8_t> codes_sharing_a_glyph() const;

  Font(int code_page, const std::uint8_t (*glyphs)[kCellHeight]);

 private:
  struct Entry {
    GlyphRows rows;
    std::uint8_t code;   // the lowest code with these rows (32 for the blank rows)
    bool shared;         // other codes have them too
  };

  int code_page_;
  const std::uint8_t (*glyphs_)[kCellHeight];
  std::array<bool, 256> blank_{};
  std::vector<Entry> by_rows_;  // sorted by rows, one entry for each distinct glyph
};

// Page 437's glyph rows and drawing (the icon and the tests draw with it).
std::span<const std::uint8_t, kCellHeight> glyph_bitmap(std::uint8_t code);
void blit_glyph(std::uint8_t code, std::uint8_t ink, std::uint8_t paper, std::uint8_t* top_left,
                std::size_t stride);

// The Unicode characters the PC font's own table lists for a glyph (several for some glyphs).
std::span<const char32_t> font_unicode(std::uint8_t code);

// The code pages that have a font of their own (437 first).
std::span<const int> font_code_pages();

}  // namespace lexideck::console
