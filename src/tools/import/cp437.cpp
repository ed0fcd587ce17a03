// UTF-8 to CP437 for import: each character as charset spells it, composed accents and counts.
#include "tools/import/cp437.hpp"

#include <cstdio>

#include "charset/cp437.hpp"
#include "charset/transliteration.hpp"

namespace lexideck::tools {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// True when the UTF-8 bytes consumed for `c` were a real U+FFFD rather than malformed input.
bool is_real_replacement_character(std::string_view consumed) {
  return consumed == "\xEF\xBF\xBD";
}

// A character written as one byte that a following combining accent may join (the page's
// letters beyond ASCII too: α and an acute are ά on 737).
bool may_take_accent(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

}  // namespace

std::uint64_t EncodingCounts::spelled_total() const {
  std::uint64_t total = 0;
  for (const auto& [character, count] : spelled) total += count;
  return total;
}

std::uint64_t EncodingCounts::replaced_total() const {
  std::uint64_t total = 0;
  for (const auto& [character, count] : replaced) total += count;
  return total + malformed;
}

std::string Cp437Encoder::encode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // The last character written as one letter, which a following accent may join.
  char32_t last_base = 0;
  replaced_by_last_ = 0;
  changed_by_last_ = 0;
  letters_changed_by_last_ = 0;
  while (!utf8.empty()) {
    const std::string_view before = utf8;
    const char32_t c = charset::take_utf8(utf8);
    const std::string_view consumed = before.substr(0, before.size() - utf8.size());
    const char32_t previous_base = last_base;
    last_base = 0;

    if (c == kReplacementCharacter && !is_real_replacement_character(consumed)) {
      ++counts_.malformed;
      ++replaced_by_last_;
      ++changed_by_last_;
      ++letters_changed_by_last_;
      out += '?';
      continue;
    }
    if (previous_base != 0 && charset::is_combining_mark(c)) {
      if (const auto code = charset::composed_letter(*page_, previous_base, c)) {
        out.back() = static_cast<char>(*code);  // e and a combining acute are just é
        continue;
      }
    }
    charset::PlainSpelling spelling = charset::plain_spelling(*page_, c);
    switch (spelling.kind) {
      case charset::Cp437Spelling::Kind::kDirect:
        if (may_take_accent(c)) last_base = c;
        break;
      case charset::Cp437Spelling::Kind::kSpelled:
        ++counts_.spelled[c];
        ++changed_by_last_;
        letters_changed_by_last_ += charset::is_letter_of_some_page(c);
        break;
      case charset::Cp437Spelling::Kind::kReplaced:
        ++counts_.replaced[c];
        ++replaced_by_last_;
        ++changed_by_last_;
        ++letters_changed_by_last_;
        break;
    }
    out += spelling.text;
  }
  return out;
}

bool is_visible_beyond_ascii(char32_t character) {
  return !(
      character < 0xA0 || charset::is_combining_mark(character) ||
      (character >= 0x2000 && character <= 0x206F && !charset::spelling_of(character)) ||
      (character >= 0x2000 && character <= 0x200F) ||
      (character >= 0x2028 && character <= 0x202F) ||
      (character >= 0x2060 && character <= 0x206F) ||
      (character >= 0xD800 && character <= 0xF8FF) ||
      (character >= 0xFE00 && character <= 0xFE0F) || character == 0xFEFF ||
      (character >= 0xFFF0 && character <= 0xFFFF) || character >= 0xE0000 ||
      character == 0x00AD);
}

std::string describe_character(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  std::string text = code;
  if (is_visible_beyond_ascii(character)) {
    text += " (";
    charset::append_utf8(text, character);
    text += ')';
  }
  return text;
}

bool unchanged_in_cp437(std::string_view utf8) {
  return unchanged_in_page(charset::default_code_page(), utf8);
}

bool unchanged_in_page(const charset::CodePage& page, std::string_view utf8) {
  Cp437Encoder encoder(page);
  encoder.encode(utf8);
  return encoder.counts().spelled_total() == 0 && encoder.counts().replaced_total() == 0;
}

}  // namespace lexideck::tools
