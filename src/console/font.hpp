// The console's 8x16 font for the PC character set (code page 437), embedded at build time from
// the system's console font, and the font's own Unicode table.
#pragma once

#include <cstdint>
#include <span>

namespace lexideck::console {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// Sixteen rows of one glyph, top row first; the high bit of a row is its leftmost pixel.
std::span<const std::uint8_t, kGlyphHeight> glyph_bitmap(std::uint8_t code);

// The Unicode characters the font's table lists for a glyph (several for some glyphs).
std::span<const char32_t> font_unicode(std::uint8_t code);

}  // namespace lexideck::console
