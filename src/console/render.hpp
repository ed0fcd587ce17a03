// The screen of any mode as a raster of colour numbers: the graphics surface as it is, text
// mode drawn with the font (foreground on background). A window and a PNG writer both start
// from here.
#pragma once

#include <cstdint>
#include <vector>

namespace lexideck::console {

class Console;

struct Raster {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;  // row-major colour numbers 0 to 15
};

// Which half of the blink cycle text mode is in: blinking cells (foreground 16 to 31) show their
// glyph in the first, only their background in the second.
enum class BlinkPhase { glyphs_shown, glyphs_hidden };

// Graphics mode: 640x480. Text mode and start mode: 640x400 from the 80x25 cells, blinking ones
// as `phase` has them.
Raster render_colours(const Console& console, BlinkPhase phase = BlinkPhase::glyphs_shown);

// True when some text-mode cell blinks.
bool any_cell_blinks(const Console& console);

}  // namespace lexideck::console
