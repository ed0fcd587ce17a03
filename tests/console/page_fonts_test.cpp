// Each code page's font against the console fonts it is drawn from, read here with a reader of
// its own: every byte of a page shows the glyph a font of the page draws for the byte's
// character in the page's table (the PC's graphic characters of codes 1 to 31 and 127, box
// lines, blocks and shades the PC font's).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "charset/code_page.hpp"
#include "console/font.hpp"

namespace lexideck::console {
namespace {

using Glyph = std::vector<std::uint8_t>;

// The table maps characters to positions in glyphs, so several characters can share one glyph.
struct ConsoleFont {
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> glyph_of;  // the first glyph the table gives a character
  // An absent character gives nullopt, which lets a caller go on to the next font.
  std::optional<Glyph> glyph_for(char32_t c) const {
    const auto it = glyph_of.find(c);
    if (it == glyph_of.end()) return std::nullopt;
    return glyphs[it->second];
  }
};

// A file that cannot be opened gives no bytes, which read_font then reports as no PSF font. A read
// error ends the loop just as the end of the file does.
std::vector<std::uint8_t> read_gzip(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  std::uint8_t buffer[4096];
  for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  gzclose(file);
  return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to unsigned before its shift, which could otherwise reach the sign bit
  // of an int. Bytes 72 B5 4A 86 give 0x864AB572.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// PSF1 (16-bit table) or PSF2 (UTF-8 table) with 8x16 glyphs; sequences are skipped.
ConsoleFont read_font(const std::string& path) {
  const std::vector<std::uint8_t> b = read_gzip(path);
  ConsoleFont font;
  std::size_t at = 0;
  std::size_t count = 0;
  // The size is tested first, so that the header fields read below lie within the bytes.
  const bool psf2 = b.size() >= 32 && le32(b, 0) == 0x864AB572u;
  if (psf2) {
    // The header holds its own size at byte 8 and the glyph count at byte 16. Glyphs follow it at
    // 16 bytes each: after a 32-byte header, glyph 2 takes bytes 64 to 79.
    count = le32(b, 16);
    for (std::size_t g = 0; g < count; ++g) {
      font.glyphs.emplace_back(b.begin() + le32(b, 8) + g * 16, b.begin() + le32(b, 8) + (g + 1) * 16);
    }
    at = le32(b, 8) + count * 16;
  } else if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    // Bit 0 of the mode byte chooses 512 glyphs over 256. The header is 4 bytes, so with 256
    // glyphs the table starts at 4 + 256 * 16 = 4100.
    count = (b[2] & 1) ? 512 : 256;
    for (std::size_t g = 0; g < count; ++g) {
      font.glyphs.emplace_back(b.begin() + 4 + g * 16, b.begin() + 4 + (g + 1) * 16);
    }
    at = 4 + count * 16;
  } else {
    ADD_FAILURE() << path << " is no PSF font";
    return font;
  }
  // The table lists characters glyph by glyph without naming the glyph, so this count must advance
  // at each end mark.
  std::size_t glyph = 0;
  bool sequence = false;
  while (glyph < count && at < b.size()) {
    char32_t c = 0;
    if (psf2) {
      const std::uint8_t lead = b[at];
      // Neither byte occurs in UTF-8, so both can serve as marks: 0xFF ends a glyph's entry, 0xFE
      // starts a sequence. Skipping lasts until the next 0xFF.
      if (lead == 0xFF || lead == 0xFE) {
        ++at;
        if (lead == 0xFF) ++glyph;
        sequence = lead == 0xFE;
        continue;
      }
      const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      // The mask keeps the lead byte's payload bits: E2 94 80 has length 3 and mask 0x0F, and
      // builds 0x2, 0x94, then U+2500.
      c = length == 1 ? lead : lead & (0x7F >> length);
      for (int i = 1; i < length; ++i) c = (c << 6) | (b[at + std::size_t(i)] & 0x3F);
      at += std::size_t(length);
    } else {
      c = b[at] | b[at + 1] << 8;
      at += 2;
      if (c == 0xFFFF || c == 0xFFFE) {
        if (c == 0xFFFF) ++glyph;
        sequence = c == 0xFFFE;
        continue;
      }
    }
    // emplace leaves an existing entry alone, so the first glyph listed for a character wins.
    if (!sequence) font.glyph_of.emplace(c, glyph);
  }
  return font;
}

// "737=/path/a.psf.gz|775=/path/b.psf.gz,/path/c.psf.gz|..."
std::map<int, std::vector<std::string>> page_font_paths() {
  std::map<int, std::vector<std::string>> paths;
  std::stringstream entries(LEXIDECK_PAGE_FONTS);
  for (std::string entry; std::getline(entries, entry, '|');) {
    const auto equals = entry.find('=');
    std::stringstream list(entry.substr(equals + 1));
    for (std::string path; std::getline(list, path, ',');) {
      // The order of the paths is kept, since the glyph test tries them in turn and counts the
      // first as the page's own font.
      paths[std::stoi(entry.substr(0, equals))].push_back(path);
    }
  }
  return paths;
}

Glyph glyph_of(const Font& font, std::uint8_t code) {
  const auto rows = font.glyph(code);
  return Glyph(rows.begin(), rows.end());
}

TEST(PageFonts, EveryPageTheProgramKnowsHasAFontOfItsOwn) {
  const auto paths = page_font_paths();
  for (const int page : charset::known_code_pages()) {
    EXPECT_EQ(Font::for_code_page(page).code_page(), page);
    // Page 437 is drawn from the PC font, which has a macro of its own, so it needs no entry here.
    if (page != 437) {
      EXPECT_TRUE(paths.contains(page)) << "page " << page << " names no fonts";
    }
  }
  const auto with_fonts = font_code_pages();
  // Giving both ends of both ranges makes a difference in length fail too; the order must also
  // agree.
  EXPECT_TRUE(std::equal(with_fonts.begin(), with_fonts.end(), charset::known_code_pages().begin(),
                         charset::known_code_pages().end()));
}

TEST(PageFonts, Page437IsThePcFontGlyphForGlyph) {
  const ConsoleFont pc = read_font(LEXIDECK_PC_FONT);
  // This stops the test on a short font, because the loop indexes all 256 glyphs.
  ASSERT_EQ(pc.glyphs.size(), 256u);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(glyph_of(Font::for_code_page(437), std::uint8_t(code)), pc.glyphs[std::size_t(code)])
        << "code " << code;
  }
}

TEST(PageFonts, EachByteShowsItsCharactersGlyph) {
  const ConsoleFont pc = read_font(LEXIDECK_PC_FONT);
  for (const auto& [page, paths] : page_font_paths()) {
    SCOPED_TRACE("page " + std::to_string(page));
    std::vector<ConsoleFont> fonts;
    for (const std::string& path : paths) fonts.push_back(read_font(path));
    const charset::CodePage& table = *charset::find_code_page(page);
    const Font& font = Font::for_code_page(page);
    int from_the_page_font = 0;
    for (int code = 0; code < 256; ++code) {
      const char32_t c = table.to_unicode(std::uint8_t(code));
      std::optional<Glyph> expected;
      // These codes take the PC glyph by position, whatever character the table gives them. Code 0
      // is left out and goes by its character.
      if ((code > 0 && code < 32) || code == 127) expected = pc.glyphs[std::size_t(code)];
      if (!expected && c >= 0x2500 && c <= 0x259F) expected = pc.glyph_for(c);
      // The first font with the character wins; the loop does not run if a PC glyph is already
      // chosen.
      for (std::size_t f = 0; !expected && f < fonts.size(); ++f) {
        expected = fonts[f].glyph_for(c);
        if (expected && f == 0 && code >= 128) ++from_the_page_font;
      }
      // The PC font is the last resort for characters that none of the page's fonts draw.
      if (!expected) expected = pc.glyph_for(c);
      ASSERT_TRUE(expected) << "code " << code << ": no font draws U+" << std::hex << unsigned(c);
      EXPECT_EQ(glyph_of(font, std::uint8_t(code)), *expected)
          << "code " << code << " U+" << std::hex << unsigned(c);
    }
    // The letters of a page are its own font's, not patched in from elsewhere.
    EXPECT_GE(from_the_page_font, 64) << "of the upper 128 codes";
  }
}

}  // namespace
}  // namespace lexideck::console
