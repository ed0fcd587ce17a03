// One Unicode character to the CP437 bytes a dictionary file gets for it.
#include "charset/transliteration.hpp"

#include <algorithm>
#include <utility>

#include "charset/cp437.hpp"

namespace lexideck::charset {
namespace {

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

}  // namespace

bool is_combining_mark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// A null result means the table has no entry, while an empty string is an entry that drops the
// character, so callers must test the pointer and not the text.
const char* spelling_of(char32_t character) {
  const Spelling* begin = kSpellings;
  const Spelling* end = kSpellings + kSpellingCount;
  // The search finds the first entry not below the character, which for an absent one is its
  // larger neighbour or the end; hence the equality test after it.
  const auto* it = std::lower_bound(begin, end, character,
                                    [](const Spelling& s, char32_t c) { return s.character < c; });
  return it != end && it->character == character ? it->text : nullptr;
}

std::optional<std::uint8_t> composed_cp437(char32_t base, char32_t mark) {
  const Composition* begin = kCompositions;
  const Composition* end = kCompositions + kCompositionCount;
  const auto* it = std::lower_bound(begin, end, std::pair{base, mark},
                                    [](const Composition& c, std::pair<char32_t, char32_t> key) {
                                      // Pairs compare by base, then by mark on a tie, so the table
                                      // must keep that same order for the binary search to work.
                                      return std::pair{c.base, c.mark} < key;
                                    });
  if (it != end && it->base == base && it->mark == mark) return it->code;
  return std::nullopt;
}

// The order of the tests decides the result: U+00E9 goes in directly as byte 0x82, but the bullet
// U+2022 has the unsafe code 7 and falls through to the spelling table.
Cp437Spelling plain_cp437(char32_t c) {
  using Kind = Cp437Spelling::Kind;
  if (c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) {
    return {Kind::kDirect, std::string(1, static_cast<char>(c))};
  }
  if (c < 0x20 || c == 0x7F) return {Kind::kReplaced, "?"};
  if (const auto code = unicode_to_cp437(c); code && !is_unsafe_code(*code)) {
    return {Kind::kDirect, std::string(1, static_cast<char>(*code))};
  }
  if (const char* spelled = spelling_of(c)) return {Kind::kSpelled, spelled};
  // Tested after the table, so an entry for a mark would win over dropping it.
  if (is_combining_mark(c)) return {Kind::kSpelled, ""};
  return {Kind::kReplaced, "?"};
}

}  // namespace lexideck::charset
