// Access to the embedded font tables that the build generates from the console font.
#include "console/font.hpp"

namespace lexideck::console {
namespace font_data {
extern const std::uint8_t kGlyphs[256][16];
extern const std::uint32_t kUnicodeStart[257];
extern const char32_t kUnicode[];
}  // namespace font_data

std::span<const std::uint8_t, kGlyphHeight> glyph_bitmap(std::uint8_t code) {
  return std::span<const std::uint8_t, kGlyphHeight>(font_data::kGlyphs[code], kGlyphHeight);
}

std::span<const char32_t> font_unicode(std::uint8_t code) {
  const std::uint32_t begin = font_data::kUnicodeStart[code];
  const std::uint32_t end = font_data::kUnicodeStart[code + 1];
  return std::span<const char32_t>(font_data::kUnicode + begin, end - begin);
}

}  // namespace lexideck::console
