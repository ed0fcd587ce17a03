// The letters of the PC character set (code page 437): their lower case, and the plain letters
// they are spelt with on a keyboard without accents.
//
// Only pairs the code page holds both halves of fold: A to Z, the accented capitals Ç Ü É Ä Å Æ
// Ö Ñ and the Greek capitals Σ and Φ. A lower-case letter whose capital the page lacks (à, ß, µ)
// and every other byte stay as they are, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace lexideck::charset {

constexpr char cp437_lower(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code >= 'A' && code <= 'Z') return static_cast<char>(code - 'A' + 'a');
  switch (code) {
    case 0x80: return '\x87';  // Ç ç
    case 0x8E: return '\x84';  // Ä ä
    case 0x8F: return '\x86';  // Å å
    case 0x90: return '\x82';  // É é
    case 0x92: return '\x91';  // Æ æ
    case 0x99: return '\x94';  // Ö ö
    case 0x9A: return '\x81';  // Ü ü
    case 0xA5: return '\xA4';  // Ñ ñ
    case 0xE4: return '\xE5';  // Σ σ
    case 0xE8: return '\xED';  // Φ φ
    default: return c;
  }
}

std::string cp437_lower(std::string_view text);

// The plain letters a letter with an accent is typed as: its letter without the accent ("a" for
// ä, "E" for É), "ss" for ß, "ae" and "AE" for æ and Æ. Empty for every other byte, which is its
// own plain spelling.
std::string_view cp437_plain_letter(char c);

}  // namespace lexideck::charset
