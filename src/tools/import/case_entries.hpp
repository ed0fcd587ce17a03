// Entries added to a sorted dictionary so that a word is found however its letters are typed:
// "haus" finds the entry of "Haus", and with plain letters "madchen" and "Madchen" find "Mädchen".
//
// A lookup shows the first entry whose word begins with the typed word, letter case and accents
// counting. So for each word written with capitals (or accents) whose lower-case (or plain-letter)
// form has no entry of its own, an entry under that form is added, holding a copy of the word's
// meaning. An entry of the dictionary's own always wins: "essen" keeps its own entry beside
// "Essen". The added entries are placed in the sorted order, each before its longer forms, and
// no two entries share what can be typed of their words, so none hides another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.hpp"

namespace lexideck::tools {

struct CaseOptions {
  bool lower_case = false;     // "haus" for Haus, "ärger" for Ärger
  bool plain_letters = false;  // "Madchen" for Mädchen, and "madchen" too with lower_case
  // The page whose letter case and plain letters the words are in (nullptr: 437).
  const charset::CodePage* page = nullptr;
  bool any() const { return lower_case || plain_letters; }
};

struct CaseCounts {
  std::uint64_t lower_case = 0;     // entries added for a lower-case form
  std::uint64_t plain_letters = 0;  // entries added for a form with plain letters
};

// A form a word may be typed in, and how far it is from the word.
struct TypedForm {
  std::string word;
  unsigned changed = 0;  // letters lowered or made plain
  bool lower = false;    // made by lowering the word's letters
  bool plain = false;    // made with plain letters
};

// The forms of `word` that differ from it, each once: its lower-case form, its plain-letter form
// and the lower-case of that, as the options ask.
std::vector<TypedForm> typed_forms(std::string_view word, const CaseOptions& options);

// Goes through the `count` entries of a dictionary sorted by word in byte order, `word_of(i)`
// being the word of entry i, and calls `emit(i, std::nullopt)` for each of them and
// `emit(i, word)` for each entry added as a copy of entry i, all in sorted order. An entry is
// added only where no entry, of the dictionary or added, has the same typable key (what can be
// typed of the word: 29 characters, up to an Esc or carriage return); a word with an Esc or a
// carriage return in what can be typed of it gets none, as it can never be typed whole.
//
// Of several words that give one form, the entry goes to the nearest: a form without plain
// letters beats one with them, then the word with the fewest letters changed, then the first in
// sorted order. So "wasser" is Wasser's, not WASSER's, and "bar" is Bar's, not Bär's.
void with_case_entries(std::size_t count, const std::function<std::string_view(std::size_t)>& word_of,
                       const CaseOptions& options, CaseCounts& counts,
                       const std::function<void(std::size_t entry,
                                                std::optional<std::string_view> added_word)>& emit);

// The meaning of an entry added for the real entry `real_word`: a copy, byte for byte, of
// `real_meaning`, the meaning written for the real entry. It gets no label of its own: looking up
// "haus" shows what looking up "Haus" shows, a label that names "Haus" included. Whatever is done
// to a real entry's meaning before it is written must be done before it is copied here.
void copy_meaning_for_case_entry(std::string_view real_word, std::string_view real_meaning,
                                 std::string& added_meaning);

// The report's lines for the added entries (none when none were added).
void report_case_entries(std::ostream& out, const CaseCounts& counts);

}  // namespace lexideck::tools
