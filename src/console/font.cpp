// Access to the embedded font tables that the build generates from the console font.
#include "console/font.hpp"

namespace lexideck::console {
namespace font_data {
extern const std::uint8_t kGlyphs[256][16];
extern const std::uint32_t kUnicodeStart[257];
extern const char32_t kUnicode[];
}  // namespace font_data

std::span<const std::uint8_t, kCellHeight> glyph_bitmap(std::uint8_t code) {
  return std::span<const std::uint8_t, kCellHeight>(font_data::kGlyphs[code], kCellHeight);
}

void blit_glyph(std::uint8_t code, std::uint8_t ink, std::uint8_t paper, std::uint8_t* top_left,
                std::size_t stride) {
  const std::uint8_t* rows = font_data::kGlyphs[code];
  for (int dy = 0; dy < kCellHeight; ++dy) {
    std::uint8_t* line = top_left + std::size_t(dy) * stride;
    const unsigned bits = rows[dy];
    for (int dx = 0; dx < kCellWidth; ++dx) line[dx] = (bits & (0x80u >> dx)) ? ink : paper;
  }
}

std::span<const char32_t> font_unicode(std::uint8_t code) {
  const std::uint32_t begin = font_data::kUnicodeStart[code];
  const std::uint32_t end = font_data::kUnicodeStart[code + 1];
  return std::span<const char32_t>(font_data::kUnicode + begin, end - begin);
}

}  // namespace lexideck::console
