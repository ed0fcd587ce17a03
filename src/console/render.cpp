// Rendering the screen model to colour numbers.
#include "console/render.hpp"

#include <algorithm>

#include "console/console.hpp"
#include "console/font.hpp"

namespace lexideck::console {

Raster render_colours(const Console& console, BlinkPhase phase) {
  const Screen& screen = console.screen();
  Raster raster;
  raster.width = kScreenWidth;
  if (console.mode() == Mode::graphics) {
    raster.height = kScreenHeight;
    // The raster gets its own copy, so later drawing does not change it. Calling pixels() first
    // writes out any spans still kept aside.
    raster.colours.assign(screen.pixels().begin(), screen.pixels().end());
    return raster;
  }
  raster.height = kTextRows * kCellHeight;
  raster.colours.resize(std::size_t(raster.width) * std::size_t(raster.height));
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const TextCell& cell = screen.cell(row, column);
      const auto paper = static_cast<std::uint8_t>(cell.background & 7);
      const bool hidden = phase == BlinkPhase::glyphs_hidden && cell.blinks();
      // Foreground 20 blinks and has ink 20 & 15 = 4. In the hidden phase ink equals paper, so the
      // glyph disappears into its background.
      const auto ink = hidden ? paper : static_cast<std::uint8_t>(cell.foreground & 15);
      // The target is the cell's top left pixel: row 2, column 3 starts at 16 * 640 + 2 * 8 =
      // 10256.
      screen.font().blit(cell.character, ink, paper,
                 &raster.colours[std::size_t((row - 1) * kCellHeight) * std::size_t(raster.width) +
                                 std::size_t((column - 1) * kCellWidth)],
                 std::size_t(raster.width));
    }
  }
  return raster;
}

// Reads the text cells whatever the mode, and stops at the first that blinks.
bool any_cell_blinks(const Console& console) {
  const Screen& screen = console.screen();
  for (int row = 1; row <= kTextRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (screen.cell(row, column).blinks()) return true;
    }
  }
  return false;
}

}  // namespace lexideck::console
