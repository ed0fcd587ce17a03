// The generated tables of the code pages (code_page_tables.cpp, from make_code_page_tables.py):
// for each page its number and, for each of the bytes 128 to 255, the character the PC shows,
// the byte's lower case and the plain letters typed for it; and the letters that are a letter and an accent. Only
// src/charset reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lexideck::charset {

struct PageTable {
  struct Byte {
    char16_t character;  // 0 where the page leaves the byte undefined
    std::uint8_t lower;  // the byte itself where it has no other lower case
    const char* plain;   // the page's bytes of its plain letters; empty when it is its own
    bool letter;         // a letter of an alphabet (not ª, º or the florin sign ƒ)
  };
  int number;
  const Byte* high;  // 128 entries, for the bytes 128 to 255
};

extern const PageTable kPageTables[];  // ascending by number
extern const std::size_t kPageTableCount;

// A letter of some page that Unicode also spells as a letter and one combining accent.
struct PageComposition {
  char32_t base;
  char32_t mark;  // U+0300 to U+036F
  char32_t composed;
};
extern const PageComposition kPageCompositions[];  // sorted by base, then mark
extern const std::size_t kPageCompositionCount;

}  // namespace lexideck::charset
