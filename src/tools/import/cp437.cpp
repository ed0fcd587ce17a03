// UTF-8 to CP437 for import: direct codes, spellings, composed accents and counts.
#include "tools/import/cp437.hpp"

#include <algorithm>
#include <cstdio>

#include "charset/cp437.hpp"

namespace lexideck::tools {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// CP437 codes that must not be written into a data file (see the header).
constexpr bool is_unsafe_code(std::uint8_t code) {
  switch (code) {
    case 0: case 7: case 9: case 10: case 11: case 12: case 13: case 26:
    case 28: case 29: case 30: case 31:
      return true;
    default:
      return false;
  }
}

bool is_combining_mark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// The PC code of `base` followed by the accent `mark`, when the PC set has the composed letter.
int composed_code(char32_t base, char32_t mark) {
  const Composition* begin = kCompositions;
  const Composition* end = kCompositions + kCompositionCount;
  const auto* it = std::lower_bound(begin, end, std::pair{base, mark},
                                    [](const Composition& c, std::pair<char32_t, char32_t> key) {
                                      return std::pair{c.base, c.mark} < key;
                                    });
  if (it != end && it->base == base && it->mark == mark) return it->code;
  return -1;
}

// True when the UTF-8 bytes consumed for `c` were a real U+FFFD rather than malformed input.
bool is_real_replacement_character(std::string_view consumed) {
  return consumed == "\xEF\xBF\xBD";
}

}  // namespace

const char* spelling_of(char32_t character) {
  const Spelling* begin = kSpellings;
  const Spelling* end = kSpellings + kSpellingCount;
  const auto* it = std::lower_bound(begin, end, character,
                                    [](const Spelling& s, char32_t c) { return s.character < c; });
  return it != end && it->character == character ? it->text : nullptr;
}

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
  // The last character written as one plain ASCII letter, which a following accent may join.
  char32_t last_base = 0;
  while (!utf8.empty()) {
    const std::string_view before = utf8;
    const char32_t c = charset::take_utf8(utf8);
    const std::string_view consumed = before.substr(0, before.size() - utf8.size());
    const char32_t previous_base = last_base;
    last_base = 0;

    if (c == kReplacementCharacter && !is_real_replacement_character(consumed)) {
      ++counts_.malformed;
      out += '?';
      continue;
    }
    if (c == '\t' || c == '\r' || c == '\n') {
      out += static_cast<char>(c);
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      ++counts_.replaced[c];
      out += '?';
      continue;
    }
    if (c < 0x7F) {
      out += static_cast<char>(c);
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) last_base = c;
      continue;
    }
    if (is_combining_mark(c) && previous_base != 0) {
      const int code = composed_code(previous_base, c);
      if (code >= 0) {
        out.back() = static_cast<char>(code);  // e and a combining acute are just é
        continue;
      }
    }
    if (const auto code = charset::unicode_to_cp437(c); code && !is_unsafe_code(*code)) {
      out += static_cast<char>(*code);
      continue;
    }
    if (const char* spelled = spelling_of(c)) {
      ++counts_.spelled[c];
      out += spelled;
      continue;
    }
    if (is_combining_mark(c)) {
      ++counts_.spelled[c];  // an accent the PC set cannot put on its letter is dropped
      continue;
    }
    ++counts_.replaced[c];
    out += '?';
  }
  return out;
}

std::string describe_character(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  std::string text = code;
  const bool invisible = character < 0xA0 || is_combining_mark(character) ||
                         (character >= 0x2000 && character <= 0x206F && !spelling_of(character)) ||
                         (character >= 0x2000 && character <= 0x200F) ||
                         (character >= 0x2028 && character <= 0x202F) ||
                         (character >= 0x2060 && character <= 0x206F) ||
                         (character >= 0xD800 && character <= 0xF8FF) ||
                         (character >= 0xFE00 && character <= 0xFE0F) || character == 0xFEFF ||
                         (character >= 0xFFF0 && character <= 0xFFFF) || character >= 0xE0000 ||
                         character == 0x00AD;
  if (!invisible) {
    text += " (";
    charset::append_utf8(text, character);
    text += ')';
  }
  return text;
}

}  // namespace lexideck::tools
