// The embedded fonts that the build generates from the console fonts, and glyph recovery.
#include "console/font.hpp"

#include <algorithm>
#include <cstring>
#include <deque>

namespace lexideck::console {
namespace font_data {
extern const std::uint8_t kGlyphs[256][16];
// One entry more than there are codes: the extra one closes the range of code 255.
extern const std::uint32_t kUnicodeStart[257];
extern const char32_t kUnicode[];
extern const int kPageCount;
extern const int kPageNumbers[];
extern const std::uint8_t kPageGlyphs[][256][16];
}  // namespace font_data

namespace {

constexpr std::uint8_t kBlankCode = 32;

// For each row of a glyph's bitmap, its eight pixels as bytes of 0xFF (ink) or 0 (paper), in
// memory order, so that a row is drawn by one 8-byte store: every screen's text is glyphs.
constexpr auto kRowMasks = [] {
  std::array<std::array<std::uint8_t, kCellWidth>, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (int dx = 0; dx < kCellWidth; ++dx) {
      // The leftmost pixel goes to the lowest address whatever the machine's byte order: bits 0x81
      // give 0xFF in bytes 0 and 7 and 0 between them.
      masks[bits][std::size_t(dx)] = (bits & (0x80u >> dx)) != 0 ? 0xFF : 0;
    }
  }
  return masks;
}();
static_assert(kCellWidth == sizeof(std::uint64_t));

struct Fonts {
  std::vector<int> pages;
  std::deque<Font> fonts;  // in the order of `pages`; a deque keeps each where it was made
};

// Built on the first call and kept until the program exits, so the references and spans handed out
// from it stay valid.
const Fonts& fonts() {
  static const Fonts all = [] {
    Fonts made;
    // Page 437 must go in first: `pc` and the fallback of `for_code_page` take the front entry.
    made.pages.push_back(437);
    made.fonts.emplace_back(437, font_data::kGlyphs);
    for (int i = 0; i < font_data::kPageCount; ++i) {
      made.pages.push_back(font_data::kPageNumbers[i]);
      made.fonts.emplace_back(font_data::kPageNumbers[i], font_data::kPageGlyphs[i]);
    }
    return made;
  }();
  return all;
}

}  // namespace

// Keeps the pointer to `glyphs`, so the table must outlive the font, and builds the sorted index
// that `code_of` searches.
Font::Font(int code_page, const std::uint8_t (*glyphs)[kCellHeight])
    : code_page_(code_page), glyphs_(glyphs) {
  by_rows_.reserve(256);
  for (int code = 0; code < 256; ++code) {
    Entry entry{};
    std::copy_n(glyphs_[code], kCellHeight, entry.rows.begin());
    entry.code = static_cast<std::uint8_t>(code);
    blank_[std::size_t(code)] = entry.rows == GlyphRows{};
    by_rows_.push_back(entry);
  }
  // Entries went in by ascending code and a stable sort keeps that order among equal rows, so the
  // first of each run holds the lowest code.
  std::stable_sort(by_rows_.begin(), by_rows_.end(),
                   [](const Entry& a, const Entry& b) { return a.rows < b.rows; });
  std::vector<Entry> distinct;
  for (const Entry& entry : by_rows_) {
    if (!distinct.empty() && distinct.back().rows == entry.rows) {
      distinct.back().shared = true;
    } else {
      distinct.push_back(entry);
    }
  }
  for (Entry& entry : distinct) {
    // In page 437, codes 0, 32 and 255 have merged under code 0 here; the entry is renamed to 32.
    if (entry.rows == GlyphRows{}) {
      entry.code = kBlankCode;
      entry.shared = false;  // a blank cell reads as a blank, whatever drew it
    }
  }
  by_rows_ = std::move(distinct);
}

const Font& Font::for_code_page(int number) {
  const Fonts& all = fonts();
  for (std::size_t i = 0; i < all.pages.size(); ++i) {
    if (all.pages[i] == number) return all.fonts[i];
  }
  return all.fonts.front();
}

const Font& Font::pc() { return fonts().fonts.front(); }

void Font::blit(std::uint8_t code, std::uint8_t ink, std::uint8_t paper, std::uint8_t* top_left,
                std::size_t stride) const {
  const std::uint8_t* rows = glyphs_[code];
  constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
  // The product repeats the colour in all eight bytes without a carry: ink 0x07 becomes
  // 0x0707070707070707.
  const std::uint64_t inks = ink * kEveryByte;
  const std::uint64_t papers = paper * kEveryByte;
  for (int dy = 0; dy < kCellHeight; ++dy) {
    std::uint64_t mask;
    std::memcpy(&mask, kRowMasks[rows[dy]].data(), sizeof mask);
    const std::uint64_t line = (inks & mask) | (papers & ~mask);
    // Copying with memcpy lets `top_left` have any alignment. Nothing is clipped: all sixteen rows
    // of eight pixels must lie inside the raster.
    std::memcpy(top_left + std::size_t(dy) * stride, &line, sizeof line);
  }
}

std::optional<std::uint8_t> Font::code_of(const GlyphRows& rows, std::uint8_t drawn) const {
  // The search needs the same row order as the constructor's sort.
  const auto it = std::lower_bound(
      by_rows_.begin(), by_rows_.end(), rows,
      [](const Entry& entry, const GlyphRows& wanted) { return entry.rows < wanted; });
  if (it == by_rows_.end() || it->rows != rows) return std::nullopt;
  // `drawn` is only a hint: it is returned only if its own bitmap matches, so a stale one falls
  // through to the lowest code.
  if (it->shared && std::equal(rows.begin(), rows.end(), glyphs_[drawn])) return drawn;
  return it->code;
}

std::vector<std::uint8_t> Font::codes_sharing_a_glyph() const {
  std::vector<std::uint8_t> codes;
  for (int code = 0; code < 256; ++code) {
    for (int other = 0; other < 256; ++other) {
      // Compares the bitmaps themselves, since the index clears `shared` for blanks and would miss
      // them.
      if (other != code && std::equal(glyphs_[code], glyphs_[code] + kCellHeight, glyphs_[other])) {
        codes.push_back(static_cast<std::uint8_t>(code));
        break;
      }
    }
  }
  return codes;
}

std::span<const std::uint8_t, kCellHeight> glyph_bitmap(std::uint8_t code) {
  return Font::pc().glyph(code);
}

void blit_glyph(std::uint8_t code, std::uint8_t ink, std::uint8_t paper, std::uint8_t* top_left,
                std::size_t stride) {
  Font::pc().blit(code, ink, paper, top_left, stride);
}

std::span<const char32_t> font_unicode(std::uint8_t code) {
  const std::uint32_t begin = font_data::kUnicodeStart[code];
  // `code + 1` is computed as an int, so code 255 reads entry 256 instead of wrapping to 0. Equal
  // offsets give an empty span.
  const std::uint32_t end = font_data::kUnicodeStart[code + 1];
  return std::span<const char32_t>(font_data::kUnicode + begin, end - begin);
}

std::span<const int> font_code_pages() { return fonts().pages; }

}  // namespace lexideck::console
