// Build-time tool: turns the system's console fonts into a C++ source file holding an 8x16 font
// for every code page the program knows, so the program carries its fonts inside it and needs no
// font file at run time.
//
// Page 437 is the PC font itself (a PSF font in page 437's order), glyph for glyph, with its
// Unicode table. Every other page is put together through the fonts' Unicode tables: for each
// byte of the page, its character in the page's table, and the glyph the first font of the
// page's list draws for that character. The PC's graphic characters of codes 1 to 31 and 127,
// which every page shares, are the PC font's at their codes, and box lines, blocks and shades
// (U+2500 to U+259F) the PC font's first: the PC drew them alike in every page, and some Unicode
// fonts give a single and a double line (or an arrow and a triangle) one glyph. A character no
// font draws stops the build.
//
// Usage: lexideck_fontgen OUTPUT.cpp PC_FONT [PAGE=FONT[,FONT...] ...]
//        each FONT a PSF1 or PSF2 file (gzip-compressed or not) with a Unicode table; a page
//        not listed takes the PC font alone.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "charset/code_page.hpp"
#include "console/geometry.hpp"

namespace {

using lexideck::console::kCellHeight;
static_assert(lexideck::console::kCellWidth == 8);
constexpr unsigned kGlyphCount = 256;

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "lexideck_fontgen: %s\n", message.c_str());
  std::exit(1);
}

std::vector<unsigned char> read_file(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");  // reads a file that is not compressed as it is
  if (file == nullptr) fail("cannot open " + path);
  std::vector<unsigned char> bytes;
  unsigned char buffer[4096];
  for (;;) {
    const int n = gzread(file, buffer, sizeof buffer);
    if (n < 0) {
      gzclose(file);
      fail("cannot decompress " + path);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  gzclose(file);
  return bytes;
}

using Glyph = std::vector<unsigned char>;  // kCellHeight rows

struct PsfFont {
  std::string name;
  std::vector<Glyph> glyphs;
  // The characters each glyph's table entry lists (sequences left out), in order.
  std::vector<std::vector<char32_t>> characters;
  std::map<char32_t, unsigned> glyph_of;  // the first glyph listed for a character

  std::optional<Glyph> glyph_for(char32_t character) const {
    const auto it = glyph_of.find(character);
    if (it == glyph_of.end()) return std::nullopt;
    return glyphs[it->second];
  }
};

std::uint32_t le32(const std::vector<unsigned char>& bytes, std::size_t at) {
  return bytes[at] | (std::uint32_t{bytes[at + 1]} << 8) | (std::uint32_t{bytes[at + 2]} << 16) |
         (std::uint32_t{bytes[at + 3]} << 24);
}

// One UTF-8 character of a PSF2 table, or nothing for a malformed one.
std::optional<char32_t> take_psf2_utf8(const std::vector<unsigned char>& bytes, std::size_t& at,
                                       std::size_t end) {
  const unsigned lead = bytes[at];
  const std::size_t length =
      lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || at + length > end) return std::nullopt;
  char32_t value = length == 1 ? lead : lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[at + i] & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (bytes[at + i] & 0x3F);
  }
  at += length;
  return value;
}

PsfFont read_psf(const std::string& path) {
  const std::vector<unsigned char> psf = read_file(path);
  PsfFont font;
  font.name = path.substr(path.find_last_of('/') + 1);
  std::size_t table_at = 0;
  unsigned count = 0;
  bool psf2 = false;
  if (psf.size() >= 4 && psf[0] == 0x36 && psf[1] == 0x04) {
    const unsigned mode = psf[2];
    if (psf[3] != unsigned(kCellHeight)) fail(path + ": the font's glyphs must be 8 by 16");
    if (!(mode & 0x02)) fail(path + ": the font has no Unicode table");
    count = (mode & 0x01) ? 512 : 256;
    table_at = 4 + std::size_t{count} * unsigned(kCellHeight);
    if (psf.size() < table_at) fail(path + ": the font is truncated");
    for (unsigned g = 0; g < count; ++g) {
      font.glyphs.emplace_back(psf.begin() + 4 + g * unsigned(kCellHeight),
                               psf.begin() + 4 + (g + 1) * unsigned(kCellHeight));
    }
  } else if (psf.size() >= 32 && le32(psf, 0) == 0x864AB572u) {
    psf2 = true;
    const std::uint32_t header = le32(psf, 8);
    const std::uint32_t flags = le32(psf, 12);
    count = le32(psf, 16);
    const std::uint32_t glyph_size = le32(psf, 20);
    if (le32(psf, 24) != unsigned(kCellHeight) || le32(psf, 28) != 8 ||
        glyph_size != unsigned(kCellHeight)) {
      fail(path + ": the font's glyphs must be 8 by 16");
    }
    if (!(flags & 1)) fail(path + ": the font has no Unicode table");
    table_at = header + std::size_t{count} * glyph_size;
    if (psf.size() < table_at) fail(path + ": the font is truncated");
    for (unsigned g = 0; g < count; ++g) {
      font.glyphs.emplace_back(psf.begin() + header + g * glyph_size,
                               psf.begin() + header + (g + 1) * glyph_size);
    }
  } else {
    fail(path + ": not a PSF font");
  }

  font.characters.resize(count);
  std::size_t at = table_at;
  unsigned glyph = 0;
  bool in_sequence = false;
  // Combining sequences (after the sequence mark) are not single characters: left out.
  while (glyph < count && at < psf.size()) {
    if (psf2) {
      const unsigned byte = psf[at];
      if (byte == 0xFF) {
        ++glyph;
        ++at;
        in_sequence = false;
      } else if (byte == 0xFE) {
        ++at;
        in_sequence = true;
      } else if (const auto character = take_psf2_utf8(psf, at, psf.size())) {
        if (!in_sequence) font.characters[glyph].push_back(*character);
      } else {
        fail(path + ": the font's Unicode table is malformed");
      }
    } else {
      if (at + 1 >= psf.size()) break;
      const unsigned value = psf[at] | (unsigned{psf[at + 1]} << 8);
      at += 2;
      if (value == 0xFFFF) {
        ++glyph;
        in_sequence = false;
      } else if (value == 0xFFFE) {
        in_sequence = true;
      } else if (!in_sequence) {
        font.characters[glyph].push_back(value);
      }
    }
  }
  if (glyph != count) fail(path + ": the font's Unicode table is truncated");
  for (unsigned g = 0; g < count; ++g) {
    for (char32_t character : font.characters[g]) font.glyph_of.emplace(character, g);
  }
  if (font.glyph_of.empty()) fail(path + ": the font's Unicode table is empty");
  return font;
}

bool is_line_art(char32_t character) { return character >= 0x2500 && character <= 0x259F; }

void write_glyph(std::ofstream& out, const Glyph& glyph, const std::string& comment) {
  char text[16];
  out << "    {";
  for (unsigned row = 0; row < unsigned(kCellHeight); ++row) {
    std::snprintf(text, sizeof text, "0x%02X", glyph[row]);
    out << text << (row + 1 < unsigned(kCellHeight) ? ", " : "");
  }
  out << "},  // " << comment << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) fail("usage: lexideck_fontgen OUTPUT.cpp PC_FONT [PAGE=FONT[,FONT...] ...]");
  const std::string output = argv[1];
  const PsfFont pc_font = read_psf(argv[2]);
  if (pc_font.glyphs.size() != kGlyphCount) fail("a 512-glyph font is not the PC character set");

  std::map<int, std::vector<PsfFont>> page_fonts;
  for (int i = 3; i < argc; ++i) {
    const std::string assignment = argv[i];
    const auto equals = assignment.find('=');
    if (equals == std::string::npos) fail("not PAGE=FONT[,FONT...]: " + assignment);
    const int page = std::atoi(assignment.substr(0, equals).c_str());
    if (lexideck::charset::find_code_page(page) == nullptr) {
      fail("no code page " + assignment.substr(0, equals));
    }
    std::string list = assignment.substr(equals + 1);
    for (std::size_t from = 0; from <= list.size();) {
      const std::size_t comma = std::min(list.find(',', from), list.size());
      if (comma > from) page_fonts[page].push_back(read_psf(list.substr(from, comma - from)));
      from = comma + 1;
    }
  }

  std::ofstream out(output, std::ios::binary);
  out << "// Generated by lexideck_fontgen from the console fonts named below. Do not edit.\n"
      << "#include <cstdint>\n\n"
      << "namespace lexideck::console::font_data {\n\n";

  // The PC font, glyph for glyph, and its Unicode table.
  out << "// Page 437: " << pc_font.name << ".\n"
      << "extern const std::uint8_t kGlyphs[256][16];\n"
      << "const std::uint8_t kGlyphs[256][16] = {\n";
  for (unsigned code = 0; code < kGlyphCount; ++code) {
    write_glyph(out, pc_font.glyphs[code], std::to_string(code));
  }
  out << "};\n\n";
  std::size_t total = 0;
  out << "extern const std::uint32_t kUnicodeStart[257];\n"
      << "const std::uint32_t kUnicodeStart[257] = {";
  for (unsigned code = 0; code <= kGlyphCount; ++code) {
    out << (code % 16 == 0 ? "\n    " : " ") << total << ",";
    if (code < kGlyphCount) total += pc_font.characters[code].size();
  }
  out << "\n};\n\n"
      << "extern const char32_t kUnicode[" << total << "];\n"
      << "const char32_t kUnicode[" << total << "] = {";
  std::size_t n = 0;
  char text[32];
  for (const auto& list : pc_font.characters) {
    for (char32_t value : list) {
      std::snprintf(text, sizeof text, "0x%04X", unsigned(value));
      out << (n++ % 8 == 0 ? "\n    " : " ") << text << ",";
    }
  }
  out << "\n};\n\n";

  // Every other page, through the Unicode tables.
  const auto pages = lexideck::charset::known_code_pages();
  std::vector<int> numbers;
  for (int page : pages) {
    if (page != 437) numbers.push_back(page);
  }
  out << "extern const int kPageCount;\n"
      << "const int kPageCount = " << numbers.size() << ";\n"
      << "extern const int kPageNumbers[" << numbers.size() << "];\n"
      << "const int kPageNumbers[" << numbers.size() << "] = {";
  for (int page : numbers) out << page << ", ";
  out << "};\n\n"
      << "extern const std::uint8_t kPageGlyphs[" << numbers.size() << "][256][16];\n"
      << "const std::uint8_t kPageGlyphs[" << numbers.size() << "][256][16] = {\n";
  for (int page : numbers) {
    const lexideck::charset::CodePage& table = *lexideck::charset::find_code_page(page);
    const std::vector<PsfFont>& fonts = page_fonts[page];
    out << "  {  // page " << page << ":";
    for (const PsfFont& font : fonts) out << " " << font.name << ",";
    out << " " << pc_font.name << "\n";
    for (unsigned code = 0; code < kGlyphCount; ++code) {
      const char32_t character = table.to_unicode(static_cast<std::uint8_t>(code));
      std::optional<Glyph> glyph;
      std::string from;
      if ((code > 0 && code < 32) || code == 127) {
        glyph = pc_font.glyphs[code];
        from = pc_font.name + " at its own code";
      } else if (is_line_art(character) || fonts.empty()) {
        glyph = pc_font.glyph_for(character);
        from = pc_font.name;
      }
      for (std::size_t f = 0; !glyph && f < fonts.size(); ++f) {
        glyph = fonts[f].glyph_for(character);
        from = fonts[f].name;
      }
      if (!glyph) {
        glyph = pc_font.glyph_for(character);
        from = pc_font.name;
      }
      if (!glyph) {
        std::snprintf(text, sizeof text, "U+%04X", unsigned(character));
        fail("page " + std::to_string(page) + ", code " + std::to_string(code) +
             ": no font draws " + text);
      }
      std::snprintf(text, sizeof text, "%u U+%04X ", code, unsigned(character));
      write_glyph(out, *glyph, text + from);
    }
    out << "  },\n";
  }
  out << "};\n\n}  // namespace lexideck::console::font_data\n";
  out.close();
  if (!out) fail("cannot write " + output);
  return 0;
}
