// How the terminal writes each character it shows, in the character set of the user's locale.
//
// In a UTF-8 locale every character goes out as itself. In any other locale (C, Latin-1,
// KOI8-R, ...) a character is written as the locale's own character where the locale has one,
// else through the terminal's alternate character set (terminfo acsc: box lines, blocks and
// shades, a few symbols), else as the nearest plain ASCII character (letters without their
// accents, `# + - |` for blocks and lines). In a locale that is not UTF-8 no byte below 0x20,
// 0x7F or 0x80 to 0x9F is ever written for a character: 8-bit terminals take those as controls,
// so a locale character that needs one (KOI8-R's box lines) takes the next way.
//
// The typed side is here too: bytes as the locale's characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "charset/code_page.hpp"

namespace lexideck::console::terminal {

struct Capabilities;

// Sets LC_CTYPE from the environment. Only when the environment names no locale at all (or
// names a UTF-8 one the machine lacks) is C.UTF-8 used: a terminal today speaks UTF-8 even
// where no locale says so. Once per process; later calls do nothing.
void use_user_locale();

// True when the locale in force encodes characters as UTF-8.
bool locale_is_utf8();

struct TerminalGlyph {
  enum class Kind {
    locale,     // `character` in the locale's encoding
    alternate,  // `character` is the VT100 letter of the alternate character set (acsc)
    plain,      // `character` is an ASCII character
  };
  Kind kind = Kind::plain;
  char32_t character = U' ';
};

class GlyphEncoding {
 public:
  // Every character as itself, in UTF-8.
  static const GlyphEncoding& utf8();

  // For the locale in force and the characters of `page`; the alternate set is used for what
  // `caps` names in its acsc (none when `caps` is null, as for a file).
  static GlyphEncoding for_current_locale(
      const Capabilities* caps, const charset::CodePage& page = charset::default_code_page());

  bool is_utf8() const { return utf8_; }

  // How a character the console shows (a glyph of the page or a block element of cell_look)
  // goes out.
  TerminalGlyph glyph(char32_t character) const;

  // The bytes that write it when the terminal is in its normal character set; for an alternate
  // glyph, the byte the terminal's acsc sends for it (to be wrapped in smacs/rmacs).
  std::string bytes(const TerminalGlyph& glyph) const;

 private:
  bool utf8_ = true;
  std::unordered_map<char32_t, TerminalGlyph> glyphs_;
  std::unordered_map<char32_t, std::string> locale_bytes_;
  std::array<char, 128> alternate_{};  // the terminal's byte for each VT100 letter, 0 if none
};

// The plain ASCII character nearest a CP437 glyph (the glyph's code) and the letter of the
// alternate character set that draws it, 0 when none does.
char plain_glyph(std::uint8_t code);
char alternate_glyph(std::uint8_t code);

// Turns bytes typed in the locale into characters. `take` decodes one character from the front of
// `bytes`: the number of bytes it used, or 0 when `bytes` ends inside a character (wait for the
// rest). A byte that begins no character is used alone and gives U+FFFD.
class TypedCharacters {
 public:
  // For the locale in force.
  TypedCharacters();
  // UTF-8, whatever the locale.
  static TypedCharacters utf8_only();

  std::size_t take(std::string_view bytes, char32_t& character) const;

 private:
  explicit TypedCharacters(bool utf8) : utf8_(utf8) {}
  bool utf8_;
};

}  // namespace lexideck::console::terminal
