// The locale's characters, the alternate character set and the plain fall-backs.
#include "console/terminal/glyph_encoding.hpp"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "charset/ascii.hpp"
#include "charset/cp437.hpp"
#include "console/terminal/capabilities.hpp"

namespace lexideck::console::terminal {
namespace {

// Per CP437 code: the nearest plain character, and the VT100 alternate-set letter that draws the
// glyph (0: none). Letters lose their accents; lines and blocks are `- | + #`.
struct Fallback {
  char plain;
  char alternate;
};

constexpr std::array<Fallback, 32> kLowCodes{{
    {' ', 0},   {'o', 0},   {'o', 0},   {'*', 0},   {'*', '`'}, {'*', 0},   {'*', 0},   {'o', '~'},
    {'#', 0},   {'o', 0},   {'#', 0},   {'o', 0},   {'o', 0},   {'d', 0},   {'d', 0},   {'*', 0},
    {'>', '+'}, {'<', ','}, {'|', 0},   {'!', 0},   {'P', 0},   {'S', 0},   {'-', 0},   {'|', 0},
    {'^', '-'}, {'v', '.'}, {'>', '+'}, {'<', ','}, {'L', 0},   {'-', 0},   {'^', '-'}, {'v', '.'},
}};

// Codes 127 to 255.
constexpr std::array<Fallback, 129> kHighCodes{{
    // 127: the house
    {'^', 0},
    // 128 to 175: accented letters and signs
    {'C', 0}, {'u', 0}, {'e', 0}, {'a', 0}, {'a', 0}, {'a', 0}, {'a', 0}, {'c', 0},
    {'e', 0}, {'e', 0}, {'e', 0}, {'i', 0}, {'i', 0}, {'i', 0}, {'A', 0}, {'A', 0},
    {'E', 0}, {'a', 0}, {'A', 0}, {'o', 0}, {'o', 0}, {'o', 0}, {'u', 0}, {'u', 0},
    {'y', 0}, {'O', 0}, {'U', 0}, {'c', 0}, {'L', '}'}, {'Y', 0}, {'P', 0}, {'f', 0},
    {'a', 0}, {'i', 0}, {'o', 0}, {'u', 0}, {'n', 0}, {'N', 0}, {'a', 0}, {'o', 0},
    {'?', 0}, {'-', 0}, {'-', 0}, {'/', 0}, {'/', 0}, {'!', 0}, {'<', 0}, {'>', 0},
    // 176 to 178: shades
    {'#', 'h'}, {'#', 'a'}, {'#', 'a'},
    // 179 to 218: box drawing, the double lines as single ones
    {'|', 'x'}, {'+', 'u'}, {'+', 'u'}, {'+', 'u'}, {'+', 'k'}, {'+', 'k'}, {'+', 'u'}, {'|', 'x'},
    {'+', 'k'}, {'+', 'j'}, {'+', 'j'}, {'+', 'j'}, {'+', 'k'}, {'+', 'm'}, {'+', 'v'}, {'+', 'w'},
    {'+', 't'}, {'-', 'q'}, {'+', 'n'}, {'+', 't'}, {'+', 't'}, {'+', 'm'}, {'+', 'l'}, {'+', 'v'},
    {'+', 'w'}, {'+', 't'}, {'-', 'q'}, {'+', 'n'}, {'+', 'v'}, {'+', 'v'}, {'+', 'w'}, {'+', 'w'},
    {'+', 'm'}, {'+', 'm'}, {'+', 'l'}, {'+', 'l'}, {'+', 'n'}, {'+', 'n'}, {'+', 'j'}, {'+', 'l'},
    // 219 to 223: blocks
    {'#', '0'}, {'#', '0'}, {'#', '0'}, {'#', '0'}, {'#', '0'},
    // 224 to 254: Greek letters and mathematical signs
    {'a', 0}, {'s', 0}, {'G', 0}, {'p', '{'}, {'S', 0}, {'s', 0}, {'u', 0}, {'t', 0},
    {'F', 0}, {'O', 0}, {'O', 0}, {'d', 0}, {'8', 0}, {'f', 0}, {'e', 0}, {'n', 0},
    {'=', 0}, {'+', 'g'}, {'>', 'z'}, {'<', 'y'}, {'(', 0}, {')', 0}, {'/', 0}, {'~', 0},
    {'o', 'f'}, {'.', '~'}, {'.', 0}, {'v', 0}, {'n', 0}, {'2', 0}, {'#', 0},
    // 255: the non-breaking blank
    {' ', 0},
}};

Fallback fallback_of(std::uint8_t code) {
  if (code < 32) return kLowCodes[code];
  if (code < 127) return {static_cast<char>(code), 0};
  return kHighCodes[std::size_t(code - 127)];
}

// The block elements cell_look draws with besides the CP437 ones.
struct ExtraCharacter {
  char32_t character;
  Fallback fallback;
};
constexpr ExtraCharacter kExtraCharacters[] = {
    {U'\u2594', {'-', 'o'}},  // upper one-eighth block: scan line 1
    {U'\u2581', {'_', 's'}},  // lower one-eighth block: scan line 9
};

// A byte an 8-bit terminal would act on rather than show.
bool is_control_byte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F);
}

// The locale's bytes for `character`, if it has them and none is a control byte.
bool locale_encoding(char32_t character, std::string& out) {
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(buffer, static_cast<wchar_t>(character), &state);
  if (length == static_cast<std::size_t>(-1) || length == 0) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (is_control_byte(static_cast<unsigned char>(buffer[i]))) return false;
  }
  // A stateful encoding would need its shift back; none of those is worth the trouble.
  char end[MB_LEN_MAX];
  if (std::wcrtomb(end, L'\0', &state) != 1) return false;
  out.assign(buffer, length);
  return true;
}

bool names_utf8(const char* name) {
  if (name == nullptr) return false;
  std::string lower;
  for (const char* c = name; *c != 0; ++c) {
    if (*c != '-' && *c != '_') lower += charset::ascii_lower(*c);
  }
  return lower.find("utf8") != std::string::npos;
}

const char* environment_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != 0) return value;
  }
  return nullptr;
}

}  // namespace

void use_user_locale() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* named = environment_locale();
  if (named != nullptr && std::setlocale(LC_CTYPE, "") != nullptr) return;
  if (named != nullptr && !names_utf8(named)) return;  // a locale the machine lacks: C, as libc does
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

char plain_glyph(std::uint8_t code) { return fallback_of(code).plain; }
char alternate_glyph(std::uint8_t code) { return fallback_of(code).alternate; }

const GlyphEncoding& GlyphEncoding::utf8() {
  static const GlyphEncoding encoding;
  return encoding;
}

GlyphEncoding GlyphEncoding::for_current_locale(const Capabilities* caps,
                                                const charset::CodePage& page) {
  GlyphEncoding encoding;
  encoding.utf8_ = locale_is_utf8();
  if (encoding.utf8_) return encoding;
  if (caps != nullptr && !caps->enter_alternate_charset.empty()) {
    for (std::size_t letter = 0; letter < caps->alternate_characters.size(); ++letter) {
      const char sent = caps->alternate_characters[letter];
      if (sent != 0 && !is_control_byte(static_cast<unsigned char>(sent))) {
        encoding.alternate_[letter] = sent;
      }
    }
  }
  const auto add = [&encoding](char32_t character, Fallback fallback) {
    std::string bytes;
    TerminalGlyph glyph;
    if (locale_encoding(character, bytes)) {
      glyph = {TerminalGlyph::Kind::locale, character};
      encoding.locale_bytes_.emplace(character, std::move(bytes));
    } else if (fallback.alternate != 0 &&
               encoding.alternate_[static_cast<unsigned char>(fallback.alternate)] != 0) {
      glyph = {TerminalGlyph::Kind::alternate, static_cast<char32_t>(fallback.alternate)};
    } else {
      glyph = {TerminalGlyph::Kind::plain, static_cast<char32_t>(fallback.plain)};
    }
    encoding.glyphs_.emplace(character, glyph);
  };
  for (int code = 0; code < 256; ++code) {
    add(charset::cp437_to_unicode(static_cast<std::uint8_t>(code)),
        fallback_of(static_cast<std::uint8_t>(code)));
  }
  // Another page's characters: those page 437 has too fall back as there, a letter with an
  // accent as its plain letter, the rest as '?'.
  for (int code = 128; code < 256; ++code) {
    const char32_t character = page.to_unicode(static_cast<std::uint8_t>(code));
    if (encoding.glyphs_.contains(character)) continue;
    const std::string_view plain = page.plain_letter(static_cast<std::uint8_t>(code));
    const bool ascii = plain.size() == 1 && static_cast<unsigned char>(plain[0]) < 0x80;
    const char letter = ascii ? plain[0] : '?';
    add(character, Fallback{letter, 0});
  }
  for (const ExtraCharacter& extra : kExtraCharacters) add(extra.character, extra.fallback);
  return encoding;
}

TerminalGlyph GlyphEncoding::glyph(char32_t character) const {
  if (utf8_) return {TerminalGlyph::Kind::locale, character};
  const auto it = glyphs_.find(character);
  if (it != glyphs_.end()) return it->second;
  return {TerminalGlyph::Kind::plain, U'?'};
}

std::string GlyphEncoding::bytes(const TerminalGlyph& glyph) const {
  switch (glyph.kind) {
    case TerminalGlyph::Kind::locale: {
      if (utf8_) {
        std::string out;
        charset::append_utf8(out, glyph.character);
        return out;
      }
      const auto it = locale_bytes_.find(glyph.character);
      return it != locale_bytes_.end() ? it->second : std::string("?");
    }
    case TerminalGlyph::Kind::alternate:
      return std::string(1, alternate_[glyph.character & 127]);
    case TerminalGlyph::Kind::plain:
      break;
  }
  return std::string(1, static_cast<char>(glyph.character));
}

// --- Typed characters ---

TypedCharacters::TypedCharacters() : utf8_(locale_is_utf8()) {}

TypedCharacters TypedCharacters::utf8_only() { return TypedCharacters(true); }

std::size_t TypedCharacters::take(std::string_view bytes, char32_t& character) const {
  if (bytes.empty()) return 0;
  if (utf8_) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    if (lead <= 0xF4 && bytes.size() < length) {
      // The start of a character whose rest has not come yet, unless what came is no part of it.
      bool continues = true;
      for (std::size_t i = 1; i < bytes.size(); ++i) {
        continues = continues && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
      }
      if (continues) return 0;
    }
    std::string_view rest = bytes;
    character = charset::take_utf8(rest);
    return bytes.size() - rest.size();
  }
  wchar_t wide = 0;
  std::mbstate_t state{};
  const std::size_t used = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
  if (used == static_cast<std::size_t>(-2)) return 0;
  if (used == static_cast<std::size_t>(-1)) {
    character = 0xFFFD;
    return 1;
  }
  character = static_cast<char32_t>(wide);
  return used == 0 ? 1 : used;  // a NUL byte is one character
}

}  // namespace lexideck::console::terminal
