// The icon from the font and the palette.
#include "console/icon.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "console/font.hpp"
#include "console/palette.hpp"

namespace lexideck::console {
namespace {

constexpr int kLetterColour = 14;  // the yellow of the farewell picture's texts
constexpr int kLineColour = 1;     // the frame line's blue
constexpr int kLetterLeft = 4;     // the glyph's 8 columns in the middle of 16
constexpr int kLetterTop = -1;     // the glyph's blank top rows lifted, room for the line below
constexpr int kLineRow = 13;
constexpr int kLineFirst = 1;  // the line leaves a pixel of black at each end, as on the screen
constexpr int kLineLast = kIconBaseSize - 2;

std::array<std::uint8_t, kIconBaseSize * kIconBaseSize> make_picture() {
  std::array<std::uint8_t, kIconBaseSize * kIconBaseSize> picture{};
  const auto letter = glyph_bitmap('L');
  for (int y = 0; y < kIconBaseSize; ++y) {
    const int row = y - kLetterTop;
    if (row < 0 || row >= kCellHeight) continue;
    for (int x = 0; x < kCellWidth; ++x) {
      if ((letter[std::size_t(row)] & (0x80u >> x)) != 0) {
        picture[std::size_t(y * kIconBaseSize + kLetterLeft + x)] = kLetterColour;
      }
    }
  }
  for (int x = kLineFirst; x <= kLineLast; ++x) {
    picture[std::size_t(kLineRow * kIconBaseSize + x)] = kLineColour;
  }
  return picture;
}

}  // namespace

std::span<const std::uint8_t> icon_colours() {
  static const auto picture = make_picture();
  return picture;
}

Icon render_icon(int size) {
  if (size < kIconBaseSize) throw std::invalid_argument("an icon is at least 16 pixels");
  const int scale = size / kIconBaseSize;
  const int margin = (size - scale * kIconBaseSize) / 2;
  const auto picture = icon_colours();
  Icon icon;
  icon.size = size;
  icon.rgba.resize(std::size_t(size) * std::size_t(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int px = (x - margin) / scale;
      const int py = (y - margin) / scale;
      const bool inside = x >= margin && y >= margin && px < kIconBaseSize && py < kIconBaseSize;
      const Rgb colour = palette_colour(inside ? picture[std::size_t(py * kIconBaseSize + px)] : 0);
      std::uint8_t* out = &icon.rgba[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
      out[0] = colour.red;
      out[1] = colour.green;
      out[2] = colour.blue;
      out[3] = 0xFF;
    }
  }
  return icon;
}

}  // namespace lexideck::console
