// The generated tables of the code pages (code_page_tables.cpp, from make_code_page_tables.py):
// for each page its number and, for each of the bytes 128 to 255, the character the PC shows,
// the byte's lower case and the plain letters typed for it. Only code_page.cpp reads them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lexideck::charset {

struct PageTable {
  struct Byte {
    char16_t character;  // 0 where the page leaves the byte undefined
    std::uint8_t lower;  // the byte itself where it has no other lower case
    const char* plain;   // the page's bytes of its plain letters; empty when it is its own
  };
  int number;
  const Byte* high;  // 128 entries, for the bytes 128 to 255
};

extern const PageTable kPageTables[];  // ascending by number
extern const std::size_t kPageTableCount;

}  // namespace lexideck::charset
