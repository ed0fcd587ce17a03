// Values whose letters were lost to '?'.
#include "tools/check/lost_letters.hpp"

#include <algorithm>

#include "tools/check/hidden.hpp"
#include "tools/check/problems.hpp"

namespace lexideck::tools {
namespace {

// Takes the page from shown_page(), not from a parameter, so the reason fits only while that is
// the page the value was judged with.
std::string why() {
  const int number = shown_page().number();
  const std::string lacking = number == 437 ? "the PC character set lacks them (Cyrillic or Greek, say)"
                                            : "code page " + std::to_string(number) + " lacks them";
  return lacking + ", and whatever wrote the file put '?' for each";
}

}  // namespace

std::size_t letters_in(const charset::CodePage& page, std::string_view bytes) {
  return static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), [&](char byte) {
    // Where char is signed, a byte above 127 would be negative without this cast.
    const auto c = static_cast<unsigned char>(byte);
    return (c >= '0' && c <= '9') || page.is_letter(c);
  }));
}

std::size_t letters_in(std::string_view cp437) {
  return letters_in(charset::default_code_page(), cp437);
}

bool lost_letters(const charset::CodePage& page, std::string_view bytes) {
  const auto marks = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '?'));
  return marks >= 2 && marks >= letters_in(page, bytes);
}

bool lost_letters(std::string_view cp437) {
  return lost_letters(charset::default_code_page(), cp437);
}

std::string lost_word_text(std::string_view word) {
  return "the word " + shown_value(word, kTypedWordLimit) + " is mostly '?' in place of letters: " +
         why() + ", so it cannot be looked up as it is spelled";
}

// Says nothing of lookup, unlike lost_word_text(): entries are found by their word, which a
// damaged meaning leaves intact.
std::string lost_meaning_text(std::string_view word, std::string_view meaning) {
  return "the meaning of " + shown_value(word, kTypedWordLimit) + ", " + shown_value(meaning) +
         ", is mostly '?' in place of letters: " + why();
}

}  // namespace lexideck::tools
