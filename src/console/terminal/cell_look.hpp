// What the terminal shows for one cell of the console's screen: a character and its colours.
//
// A graphics cell that is one glyph shows as that glyph's character through the CP437 table. A
// cell where animation lines cross text or each other shows an approximation of its pixels in
// Unicode block elements (see cell_look.cpp for the choice).
#pragma once

#include <cstdint>

#include "charset/code_page.hpp"
#include "console/screen.hpp"

namespace lexideck::console::terminal {

struct CellLook {
  char32_t character = U' ';
  std::uint8_t foreground = 0;  // console colour 0 to 15
  std::uint8_t background = 0;  // console colour 0 to 15
  bool blink = false;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// Graphics cell, row 1 to 30, column 1 to 80; `shown` as for approximate_pixels.
// Its glyph is a character of `page`, the set's page.
CellLook graphics_cell_look(const Screen& screen, int row, int column, const CellLook& shown = {},
                            const charset::CodePage& page = charset::default_code_page());

// The approximation alone, from the cell's 16 rows of 8 colour numbers (row-major). `shown` is
// what the cell shows now: where colours tie, its colours keep their place.
CellLook approximate_pixels(const std::uint8_t* pixels, int stride, const CellLook& shown = {});

// Text-mode cell.
CellLook text_cell_look(const TextCell& cell,
                        const charset::CodePage& page = charset::default_code_page());

}  // namespace lexideck::console::terminal
