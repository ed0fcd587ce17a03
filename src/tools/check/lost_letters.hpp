// Letters lost to '?': what a conversion into the PC character set writes for each character the
// set lacks, so that a Russian or Greek word comes out as "????" or "α??π?". A check sees only
// the written file, where such a '?' looks like a question mark; what gives it away is how many
// there are. A word or text in a script the set can write holds question marks only here and
// there, never as many as its letters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "charset/code_page.hpp"

namespace lexideck::tools {

// The letters and digits of a CP437 value: the ASCII ones, the accented Latin letters and the
// Greek letters the PC set has.
std::size_t letters_in(std::string_view cp437);
// The same in another page's bytes: its letters above 127 count.
std::size_t letters_in(const charset::CodePage& page, std::string_view bytes);

// At least two '?' and no fewer of them than letters and digits: "????", "??? ????", "α??π?"; not
// "what?", "?", "Am I Jesus?" or one lost character in a long word.
bool lost_letters(std::string_view cp437);
bool lost_letters(const charset::CodePage& page, std::string_view bytes);

// The check's texts for a word and a meaning that lost them (values shown through shown_page(),
// whose number the text names when it is not 437).
std::string lost_word_text(std::string_view word);
std::string lost_meaning_text(std::string_view word, std::string_view meaning);

}  // namespace lexideck::tools
