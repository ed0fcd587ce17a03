// UTF-8 text to a PC code page (437 unless the set names another) for the dictionary files
// import writes,
// with counts of what had to change. Each character is written as charset's plain_cp437 says;
// an ASCII letter and a following combining accent become one PC letter where the set has it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "charset/code_page.hpp"

namespace lexideck::tools {

// Counts of what the conversion had to change, by character.
struct EncodingCounts {
  std::map<char32_t, std::uint64_t> spelled;   // written as their spelling
  std::map<char32_t, std::uint64_t> replaced;  // written as '?'
  std::uint64_t malformed = 0;                 // bytes that were not UTF-8, written as '?'

  std::uint64_t spelled_total() const;
  std::uint64_t replaced_total() const;
};

// Text in the bytes of one code page (437 unless another is given).
class Cp437Encoder {
 public:
  explicit Cp437Encoder(const charset::CodePage& page = charset::default_code_page())
      : page_(&page) {}
  const charset::CodePage& page() const { return *page_; }
  // The page's form of one UTF-8 value; changes are added to counts().
  std::string encode(std::string_view utf8);
  const EncodingCounts& counts() const { return counts_; }
  // How many characters the last encode() wrote as '?'.
  std::uint64_t replaced_by_last() const { return replaced_by_last_; }
  // How many characters the last encode() wrote other than as themselves (spelled or '?').
  std::uint64_t changed_by_last() const { return changed_by_last_; }
  // Of those, the letters: '?' for anything, or a letter some page holds written plain (é as e),
  // but not a sign or a letter no page holds written the nearest plain way (‐ as -, ĳ as ij).
  std::uint64_t letters_changed_by_last() const { return letters_changed_by_last_; }

 private:
  const charset::CodePage* page_;
  EncodingCounts counts_;
  std::uint64_t replaced_by_last_ = 0;
  std::uint64_t changed_by_last_ = 0;
  std::uint64_t letters_changed_by_last_ = 0;
};

// "U+0259 (ə)": a character named for a report. The character itself is shown only when it is
// a visible one, so no control, format or combining character reaches the terminal.
std::string describe_character(char32_t character);
// Whether the PC character set writes the text as it is, with no letter spelled plain or as '?':
// a pronunciation is kept only then (/ð/ made /d/ would tell the wrong sound).
bool unchanged_in_cp437(std::string_view utf8);
// The same for the given page.
bool unchanged_in_page(const charset::CodePage& page, std::string_view utf8);
// True for a character beyond ASCII that shows as itself: no control, format or combining one.
bool is_visible_beyond_ascii(char32_t character);

}  // namespace lexideck::tools
