// Values whose letters were lost to '?'.
#include "tools/check/lost_letters.hpp"

#include <algorithm>

#include "tools/check/hidden.hpp"
#include "tools/check/problems.hpp"

namespace lexideck::tools {
namespace {

bool is_letter(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         (c >= 0x80 && c <= 0x9A) || (c >= 0xA0 && c <= 0xA5) || (c >= 0xE0 && c <= 0xEB) ||
         c == 0xED || c == 0xEE;
}

constexpr std::string_view kWhy =
    "the PC character set lacks them (Cyrillic or Greek, say), and whatever wrote the file put "
    "'?' for each";

}  // namespace

std::size_t letters_in(std::string_view cp437) {
  return static_cast<std::size_t>(std::count_if(cp437.begin(), cp437.end(), is_letter));
}

bool lost_letters(std::string_view cp437) {
  const auto marks = static_cast<std::size_t>(std::count(cp437.begin(), cp437.end(), '?'));
  return marks >= 2 && marks >= letters_in(cp437);
}

std::string lost_word_text(std::string_view word) {
  return "the word " + shown_value(word, kTypedWordLimit) + " is mostly '?' in place of letters: " +
         std::string(kWhy) + ", so it cannot be looked up as it is spelled";
}

std::string lost_meaning_text(std::string_view word, std::string_view meaning) {
  return "the meaning of " + shown_value(word, kTypedWordLimit) + ", " + shown_value(meaning) +
         ", is mostly '?' in place of letters: " + std::string(kWhy);
}

}  // namespace lexideck::tools
