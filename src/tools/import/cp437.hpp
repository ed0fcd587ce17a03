// UTF-8 text to the PC character set (code page 437) for the dictionary files import writes.
//
// A character the PC set has goes in as its code. One it lacks is spelled the nearest clear way
// (letters with accents the PC set does not have lose them, ligatures split, typographic quotes
// and dashes become plain ones) or becomes '?'. Codes the data files cannot carry safely are never
// written: Ctrl-Z (26) would end the data, NUL vanishes, and 7, 9, 11, 12 and 28 to 31 act when
// the program prints them, so the characters the PC draws for those codes are spelled instead.
// Tab, carriage return and line feed pass through; the writer quotes values that hold line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "charset/transliteration.hpp"

namespace lexideck::tools {

using charset::Composition;
using charset::kCompositionCount;
using charset::kCompositions;
using charset::kSpellingCount;
using charset::kSpellings;
using charset::Spelling;

// The spelling of a character the PC set lacks (or carries only as an unsafe code), or nullptr.
const char* spelling_of(char32_t character);

// Counts of what the conversion had to change, by character.
struct EncodingCounts {
  std::map<char32_t, std::uint64_t> spelled;   // written as their spelling
  std::map<char32_t, std::uint64_t> replaced;  // written as '?'
  std::uint64_t malformed = 0;                 // bytes that were not UTF-8, written as '?'

  std::uint64_t spelled_total() const;
  std::uint64_t replaced_total() const;
};

class Cp437Encoder {
 public:
  // The CP437 form of one UTF-8 value; changes are added to counts().
  std::string encode(std::string_view utf8);
  const EncodingCounts& counts() const { return counts_; }

 private:
  EncodingCounts counts_;
};

// "U+0259 (ə)": a character named for a report. The character itself is shown only when it is
// a visible one, so no control, format or combining character reaches the terminal.
std::string describe_character(char32_t character);

}  // namespace lexideck::tools
