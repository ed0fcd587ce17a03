// The console's 8x16 font for the PC character set (code page 437), embedded at build time from
// the system's console font, and the font's own Unicode table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/geometry.hpp"

namespace lexideck::console {

// Sixteen rows of one glyph (a cell of kCellWidth by kCellHeight), top row first; the high bit of
// a row is its leftmost pixel.
std::span<const std::uint8_t, kCellHeight> glyph_bitmap(std::uint8_t code);

// Draws a glyph over a whole cell of a raster of colour numbers: its pixels in `ink`, the rest in
// `paper`. `top_left` is the cell's first pixel; a raster row holds `stride` pixels.
void blit_glyph(std::uint8_t code, std::uint8_t ink, std::uint8_t paper, std::uint8_t* top_left,
                std::size_t stride);

// The Unicode characters the font's table lists for a glyph (several for some glyphs).
std::span<const char32_t> font_unicode(std::uint8_t code);

}  // namespace lexideck::console
