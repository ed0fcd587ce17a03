// One Unicode character to the CP437 bytes a dictionary file gets for it.
#include "charset/transliteration.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "charset/code_page_tables.hpp"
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

Cp437Spelling plain_cp437(char32_t c) { return plain_spelling(default_code_page(), c); }

std::optional<std::uint8_t> composed_letter(const CodePage& page, char32_t base, char32_t mark) {
  const PageComposition* begin = kPageCompositions;
  const PageComposition* end = kPageCompositions + kPageCompositionCount;
  const auto* it = std::lower_bound(begin, end, std::pair{base, mark},
                                    [](const PageComposition& c, std::pair<char32_t, char32_t> key) {
                                      return std::pair{c.base, c.mark} < key;
                                    });
  if (it == end || it->base != base || it->mark != mark) return std::nullopt;
  return page.from_unicode(it->composed);
}

namespace {

// Text of page 437 (a spelling) or of another page (its plain letters) in `page`'s bytes, when
// the page writes each of its characters safely as itself.
std::optional<std::string> in_page(const CodePage& page, const CodePage& from, std::string_view text) {
  std::string out;
  for (unsigned char b : text) {
    const char32_t c = from.to_unicode(b);
    if (c < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    const auto code = page.from_unicode(c);
    if (!code || is_unsafe_code(*code)) return std::nullopt;
    out += static_cast<char>(*code);
  }
  return out;
}

// Every letter above 127 of a page that has plain letters, with the first page (by number) that
// holds it: looked up once per character a page lacks.
struct PlainLetter {
  char32_t character;
  const CodePage* page;
  std::uint8_t code;
};

const std::vector<PlainLetter>& plain_letters_of_pages() {
  static const std::vector<PlainLetter> letters = [] {
    std::vector<PlainLetter> made;
    for (const int number : known_code_pages()) {
      const CodePage& page = *find_code_page(number);
      for (int code = 128; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        if (!page.plain_letter(byte).empty()) made.push_back({page.to_unicode(byte), &page, byte});
      }
    }
    // Stable, so the first page of a letter several pages hold stays first.
    std::stable_sort(made.begin(), made.end(), [](const PlainLetter& a, const PlainLetter& b) {
      return a.character < b.character;
    });
    made.erase(std::unique(made.begin(), made.end(),
                           [](const PlainLetter& a, const PlainLetter& b) {
                             return a.character == b.character;
                           }),
               made.end());
    return made;
  }();
  return letters;
}

}  // namespace

PlainSpelling plain_spelling(const CodePage& page, char32_t c) {
  using Kind = PlainSpelling::Kind;
  if (c == '\t' || c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) {
    return {Kind::kDirect, std::string(1, static_cast<char>(c))};
  }
  if (c < 0x20 || c == 0x7F) return {Kind::kReplaced, "?"};
  if (const auto code = page.from_unicode(c); code && !is_unsafe_code(*code)) {
    return {Kind::kDirect, std::string(1, static_cast<char>(*code))};
  }
  const CodePage& pc = default_code_page();
  if (const char* spelled = spelling_of(c)) {
    if (&page == &pc) return {Kind::kSpelled, spelled};
    if (auto text = in_page(page, pc, spelled)) return {Kind::kSpelled, std::move(*text)};
    return {Kind::kReplaced, "?"};
  }
  if (is_combining_mark(c)) return {Kind::kSpelled, ""};
  // A letter some page holds, spelt as its plain letters there: é on 866 is "e", ł on 850 "l".
  const auto& plain = plain_letters_of_pages();
  const auto it = std::lower_bound(plain.begin(), plain.end(), c,
                                   [](const PlainLetter& p, char32_t x) { return p.character < x; });
  if (it != plain.end() && it->character == c) {
    if (auto text = in_page(page, *it->page, it->page->plain_letter(it->code))) {
      return {Kind::kSpelled, std::move(*text)};
    }
  }
  return {Kind::kReplaced, "?"};
}

}  // namespace lexideck::charset
