// The program's icon, drawn from its own font and palette: the "L" of the console font in
// yellow over the blue frame line of the title screen, on black. The 16x16 picture is scaled by
// a whole number, so every size keeps the font's sharp pixels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lexideck::console {

// The size of the picture before scaling.
inline constexpr int kIconBaseSize = 16;

struct Icon {
  int size = 0;
  std::vector<std::uint8_t> rgba;  // size x size, row-major, 4 bytes a pixel, opaque
};

// The icon at `size` pixels (at least kIconBaseSize): the picture at the largest whole scale
// that fits, in the middle, black around it.
Icon render_icon(int size);

// The picture before scaling, as colour numbers (kIconBaseSize x kIconBaseSize, row-major).
std::span<const std::uint8_t> icon_colours();

}  // namespace lexideck::console
