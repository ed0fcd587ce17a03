// Unicode to the plain CP437 spelling the data tool writes into dictionary files, one character
// at a time. The displays use the same spelling for typed text, so a word typed with a letter
// the PC lacks is looked up as import wrote it.
//
// A character the PC set has goes in as its code. One it lacks is spelled the nearest clear way
// (letters with accents the PC set does not have lose them, ligatures split, typographic quotes
// and dashes become plain ones) or becomes '?'. Codes a data file cannot carry safely are never
// given: Ctrl-Z (26) would end the data, NUL vanishes, and 7, 9, 11, 12 and 28 to 31 act when
// the program prints them, so the characters the PC draws for those codes are spelled instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "charset/code_page.hpp"

namespace lexideck::charset {

struct PlainSpelling {
  enum class Kind {
    kDirect,    // the PC set has the character: one byte, its code
    kSpelled,   // written the nearest plain way; `text` may be empty (the character is dropped)
    kReplaced,  // no clear equivalent: "?"
  };
  Kind kind;
  std::string text;  // bytes of the page
};
using Cp437Spelling = PlainSpelling;

// How one character is written in a page's bytes, as plain_cp437 is for page 437: the page's
// byte, or the spelling page 437 would write made of characters the page holds, or a letter
// with an accent that some page holds as its plain letters ("e" for é on 866), or '?'.
PlainSpelling plain_spelling(const CodePage& page, char32_t character);

// The page's byte for the letter `base` followed by the combining accent `mark`, when the page
// holds the composed letter (ą from a and U+0328 on 852, ά from α and U+0301 on 737).
std::optional<std::uint8_t> composed_letter(const CodePage& page, char32_t base, char32_t mark);

// How one character is written. ASCII comes back unchanged (tab, carriage return and line feed
// too, which the writer quotes); other control codes and NUL are replaced. A combining accent on
// its own is dropped; `composed_cp437` joins it to the letter before it where the PC set can.
Cp437Spelling plain_cp437(char32_t character);

// The PC code of the ASCII letter `base` followed by the combining accent `mark`
// (U+0300 to U+036F), when the PC set has the composed letter.
std::optional<std::uint8_t> composed_cp437(char32_t base, char32_t mark);

bool is_combining_mark(char32_t character);

// The spelling table's entry for a character the PC set lacks (or carries only as an unsafe
// code), or nullptr.
const char* spelling_of(char32_t character);

// The generated tables (transliteration_table.cpp, from make_transliteration_table.py), sorted by
// character (and by base, then mark).
struct Spelling {
  char32_t character;
  const char* text;  // CP437 bytes; may be empty (the character is dropped)
};

struct Composition {
  char32_t base;
  char32_t mark;  // a combining accent, U+0300 to U+036F
  std::uint8_t code;
};

extern const Spelling kSpellings[];
extern const std::size_t kSpellingCount;
extern const Composition kCompositions[];
extern const std::size_t kCompositionCount;

}  // namespace lexideck::charset
