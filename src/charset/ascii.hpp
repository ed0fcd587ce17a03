// Letter case of the ASCII letters only, the way DOS compared file names: bytes from 128 up and
// every other byte compare as they are, whatever the locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace lexideck::charset {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace lexideck::charset
