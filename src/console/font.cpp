// Access to the embedded font tables that the build generates from the console font.
#include "console/font.hpp"

#include <array>
#include <cstring>

namespace lexideck::console {
namespace font_data {
extern const std::uint8_t kGlyphs[256][16];
extern const std::uint32_t kUnicodeStart[257];
extern const char32_t kUnicode[];
}  // namespace font_data

std::span<const std::uint8_t, kCellHeight> glyph_bitmap(std::uint8_t code) {
  return std::span<const std::uint8_t, kCellHeight>(font_data::kGlyphs[code], kCellHeight);
}

namespace {

// For each row of a glyph's bitmap, its eight pixels as bytes of 0xFF (ink) or 0 (paper), in
// memory order, so that a row is drawn by one 8-byte store: every screen's text is glyphs.
constexpr auto kRowMasks = [] {
  std::array<std::array<std::uint8_t, kCellWidth>, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      masks[bits][std::size_t(dx)] = (bits & (0x80u >> dx)) != 0 ? 0xFF : 0;
    }
  }
  return masks;
}();
static_assert(kCellWidth == sizeof(std::uint64_t));

}  // namespace

void blit_glyph(std::uint8_t code, std::uint8_t ink, std::uint8_t paper, std::uint8_t* top_left,
                std::size_t stride) {
  const std::uint8_t* rows = font_data::kGlyphs[code];
  constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
  const std::uint64_t inks = ink * kEveryByte;
  const std::uint64_t papers = paper * kEveryByte;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    std::uint64_t mask;
    std::memcpy(&mask, kRowMasks[rows[dy]].data(), sizeof mask);
    const std::uint64_t line = (inks & mask) | (papers & ~mask);
    std::memcpy(top_left + std::size_t(dy) * stride, &line, sizeof line);
  }
}

std::span<const char32_t> font_unicode(std::uint8_t code) {
  const std::uint32_t begin = font_data::kUnicodeStart[code];
  const std::uint32_t end = font_data::kUnicodeStart[code + 1];
  return std::span<const char32_t>(font_data::kUnicode + begin, end - begin);
}

}  // namespace lexideck::console
