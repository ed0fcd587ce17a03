// The code pages, made once from the generated tables, and conversions through them.
#include "charset/code_page.hpp"

#include <algorithm>
#include <utility>

#include "charset/code_page_tables.hpp"
#include "charset/cp437.hpp"

namespace lexideck::charset {
namespace {

// What the PC shows for the codes 0 to 31 on every page (0 as a blank); 127 shows as a house.
constexpr std::array<char16_t, 32> kLowGraphics{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char32_t kHouse = 0x2302;

// Look-alikes people type for a character a page has under another code point: taken only where
// the page lacks the first and holds the second.
constexpr std::array<std::pair<char32_t, char32_t>, 5> kAliases{{
    {0x03B2, 0x00DF},  // Greek small beta, for the sharp s the PC draws like it
    {0x2126, 0x03A9},  // ohm sign, for capital omega
    {0x03BC, 0x00B5},  // Greek small mu, for the micro sign
    {0x00B5, 0x03BC},  // the micro sign, for Greek small mu
    {0x2211, 0x03A3},  // n-ary summation, for capital sigma
}};

constexpr std::uint8_t ascii_lower(std::uint8_t code) {
  return code >= 'A' && code <= 'Z' ? static_cast<std::uint8_t>(code - 'A' + 'a') : code;
}

const std::vector<CodePage>& pages() {
  static const std::vector<CodePage> all = [] {
    std::vector<CodePage> made;
    made.reserve(kPageTableCount);
    for (std::size_t i = 0; i < kPageTableCount; ++i) made.emplace_back(kPageTables[i]);
    return made;
  }();
  return all;
}

const std::vector<int>& page_numbers() {
  static const std::vector<int> numbers = [] {
    std::vector<int> made;
    for (const CodePage& page : pages()) made.push_back(page.number());
    return made;
  }();
  return numbers;
}

}  // namespace

CodePage::CodePage(const PageTable& table) : number_(table.number) {
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    lower_[code] = ascii_lower(byte);
    letter_[code] = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (code < 32) {
      characters_[code] = kLowGraphics[code];
    } else if (code < 127) {
      characters_[code] = static_cast<char32_t>(code);
    } else if (code == 127) {
      characters_[code] = kHouse;
    } else {
      const PageTable::Byte& entry = table.high[code - 128];
      characters_[code] = entry.character != 0 ? entry.character : U' ';
      lower_[code] = entry.lower;
      plain_[code] = entry.plain;
      letter_[code] = entry.letter;
    }
  }
  // The upper bytes first, so that where the page also has a character among the low graphic
  // codes, the stable sort keeps the upper byte first and the lookup finds it.
  for (int code = 128; code < 256; ++code) {
    if (table.high[code - 128].character != 0) {
      reverse_.push_back({characters_[code], static_cast<std::uint8_t>(code)});
    }
  }
  for (int code = 1; code < 32; ++code) {
    reverse_.push_back({characters_[code], static_cast<std::uint8_t>(code)});
  }
  reverse_.push_back({kHouse, 0x7F});
  const auto by_character = [](const Reverse& a, const Reverse& b) {
    return a.character < b.character;
  };
  std::stable_sort(reverse_.begin(), reverse_.end(), by_character);
  reverse_.erase(std::unique(reverse_.begin(), reverse_.end(),
                             [](const Reverse& a, const Reverse& b) {
                               return a.character == b.character;
                             }),
                 reverse_.end());
  std::vector<Reverse> aliases;
  for (auto [alias, character] : kAliases) {
    if (from_unicode(alias)) continue;
    if (const auto code = from_unicode(character)) aliases.push_back({alias, *code});
  }
  reverse_.insert(reverse_.end(), aliases.begin(), aliases.end());
  std::stable_sort(reverse_.begin(), reverse_.end(), by_character);
}

std::optional<std::uint8_t> CodePage::from_unicode(char32_t character) const {
  if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
  const auto it = std::lower_bound(
      reverse_.begin(), reverse_.end(), character,
      [](const Reverse& entry, char32_t c) { return entry.character < c; });
  if (it != reverse_.end() && it->character == character) return it->code;
  return std::nullopt;
}

std::string CodePage::to_utf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) append_utf8(out, characters_[b]);
  return out;
}

std::string CodePage::from_utf8(std::string_view text, char replacement) const {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const char32_t c = take_utf8(text);
    if (c == 0) {
      out += replacement;
    } else if (c < 0x80) {
      out += static_cast<char>(c);  // ASCII, control codes included, is the same on every page
    } else if (const auto code = from_unicode(c)) {
      out += static_cast<char>(*code);
    } else {
      out += replacement;
    }
  }
  return out;
}

std::string CodePage::lower(std::string_view bytes) const {
  std::string out(bytes);
  for (char& c : out) c = static_cast<char>(lower_[static_cast<unsigned char>(c)]);
  return out;
}

const CodePage& default_code_page() {
  static const CodePage& page = *find_code_page(437);
  return page;
}

const CodePage* find_code_page(int number) {
  const auto& all = pages();
  const auto it = std::lower_bound(all.begin(), all.end(), number,
                                   [](const CodePage& page, int n) { return page.number() < n; });
  return it != all.end() && it->number() == number ? &*it : nullptr;
}

std::span<const int> known_code_pages() { return page_numbers(); }

bool is_letter_of_some_page(char32_t character) {
  static const std::vector<char32_t> letters = [] {
    std::vector<char32_t> made;
    for (const CodePage& page : pages()) {
      for (int code = 128; code < 256; ++code) {
        const auto byte = static_cast<std::uint8_t>(code);
        if (page.is_letter(byte)) made.push_back(page.to_unicode(byte));
      }
    }
    std::sort(made.begin(), made.end());
    made.erase(std::unique(made.begin(), made.end()), made.end());
    return made;
  }();
  return std::binary_search(letters.begin(), letters.end(), character);
}

}  // namespace lexideck::charset
