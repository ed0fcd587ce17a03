// The PC's code pages: the same 256 byte values shown as another set of characters (850 Western
// Europe, 852 Central Europe, 866 Cyrillic, 737 Greek, ...). A dictionary set names the page its
// files are in; code page 437 is the PC's own and the page of a set that names none.
//
// Bytes 0 to 127 are the same on every page: ASCII, and the PC's graphic characters for the codes
// 1 to 31 and 127 (code 0 shows as a blank), so no byte ever reaches a terminal as a control code.
// The upper 128 differ per page; a byte a page leaves undefined shows as a blank.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lexideck::charset {

struct PageTable;

class CodePage {
 public:
  explicit CodePage(const PageTable& table);

  int number() const { return number_; }

  // The character the PC shows for a byte of this page.
  char32_t to_unicode(std::uint8_t code) const { return characters_[code]; }

  // The byte of a Unicode character in this page, if it has one (never 0). Where the page has a
  // character both among the graphic codes below 32 and above 127 (§ and ¶ on most pages), the
  // upper byte is given. A few common look-alikes are accepted (Greek beta for the sharp s the
  // PC draws like it, the micro sign for Greek mu, the ohm sign for omega) where the page lacks
  // the character itself.
  std::optional<std::uint8_t> from_unicode(char32_t character) const;

  // Bytes of this page to UTF-8, every byte through the table.
  std::string to_utf8(std::string_view bytes) const;

  // UTF-8 to this page. ASCII (control codes too) passes unchanged; NUL and characters the page
  // lacks become `replacement`, so nothing is dropped silently.
  std::string from_utf8(std::string_view text, char replacement = '?') const;

  // Letter case of the page: A to Z and the capitals whose small letter the page holds too.
  // Every other byte is its own lower case.
  std::uint8_t lower(std::uint8_t code) const { return lower_[code]; }
  std::string lower(std::string_view bytes) const;

  // The plain letters a letter with an accent is typed as, in this page's bytes: "a" for ä, "E"
  // for É, "ss" for ß, "l" for ł, Greek α for ά, Cyrillic е for ё. Empty for every other byte,
  // which is its own plain spelling.
  std::string_view plain_letter(std::uint8_t code) const { return plain_[code]; }

  // Whether the byte is a letter: A to Z, a to z and the page's letters above 127.
  bool is_letter(std::uint8_t code) const { return letter_[code]; }

 private:
  struct Reverse {
    char32_t character;
    std::uint8_t code;
  };
  int number_;
  std::array<char32_t, 256> characters_{};
  std::array<std::uint8_t, 256> lower_{};
  std::array<std::string_view, 256> plain_{};
  std::array<bool, 256> letter_{};
  std::vector<Reverse> reverse_;  // sorted by character; every code but 0 and printable ASCII
};

const CodePage& default_code_page();         // 437
const CodePage* find_code_page(int number);  // nullptr for a page the program does not know
std::span<const int> known_code_pages();     // ascending

// Whether a character is a letter some known page holds above 127 (é, ł, ж, ω; not ĳ, ə or ‐).
bool is_letter_of_some_page(char32_t character);

}  // namespace lexideck::charset
