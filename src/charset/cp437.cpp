// Code page 437 to Unicode and back (through the page itself), and small UTF-8 helpers.
#include "charset/cp437.hpp"

#include "charset/code_page.hpp"

namespace lexideck::charset {
// Converts through the default code page, and holds the UTF-8 encoder and decoder that
// `CodePage::to_utf8` and `CodePage::from_utf8` call for each character, so a string conversion
// started here goes through the page and comes back. Neither helper reports an error: what cannot
// be encoded or decoded becomes U+FFFD.
char32_t cp437_to_unicode(std::uint8_t code) { return default_code_page().to_unicode(code); }

std::optional<std::uint8_t> unicode_to_cp437(char32_t character) {
  return default_code_page().from_unicode(character);
}

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Four bits, then six and six: U+263A becomes E2 98 BA.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view bytes) { return default_code_page().to_utf8(bytes); }

char32_t take_utf8(std::string_view& text) {
  if (text.empty()) return 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[0]);
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    text.remove_prefix(1);
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  if (text.size() < static_cast<std::size_t>(length)) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead byte is taken, so the byte that broke the sequence is read afresh: C3 41
      // gives U+FFFD and then "A".
      text.remove_prefix(1);
      return 0xFFFD;
    }
    // For C3 A9 the lead leaves 3, and (3 << 6) | 0x29 is 0xE9.
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  text.remove_prefix(length);
  return c;
}

std::string utf8_to_cp437(std::string_view text, char replacement) {
  return default_code_page().from_utf8(text, replacement);
}

}  // namespace lexideck::charset
