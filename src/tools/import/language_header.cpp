// Telling a header row that names the languages.
#include "tools/import/language_header.hpp"

#include "charset/cp437.hpp"

namespace lexideck::tools {
namespace {

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Lower case for A to Z and the Latin-1 capitals with accents (À to Þ), which is what language
// names written in the Latin script need ("FRANÇAIS" and "Français").
char32_t folded(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return c;
}

bool same_name(std::string_view a, std::string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  if (a.empty() || b.empty()) return false;
  while (!a.empty() && !b.empty()) {
    if (folded(charset::take_utf8(a)) != folded(charset::take_utf8(b))) return false;
  }
  return a.empty() && b.empty();
}

}  // namespace

bool names_the_languages(const SourceEntry& entry, std::string_view first,
                         std::string_view second) {
  return (same_name(entry.word, first) && same_name(entry.meaning, second)) ||
         (same_name(entry.word, second) && same_name(entry.meaning, first));
}

}  // namespace lexideck::tools
