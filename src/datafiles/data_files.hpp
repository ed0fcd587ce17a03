// What Lexideck's data files are to the program that shows them: their names, the channels they
// are read on, how much of a word can be typed, how wide the screen is, and which dictionary
// entry a typed word finds.
//
// `lexideck` and `lexideck-dict` both take these from here, so the tool's checks and lookups can
// never drift from what the program does.
#pragma once

#include <cstddef>
#include <string_view>

namespace lexideck::datafiles {

// Read from the current directory: the language pair with its two dictionaries, and the help.
inline constexpr std::string_view kConfigurationFile = "ldeck.dat";
inline constexpr std::string_view kHelpFile = "ldeck1.hlp";

// The configuration is read at start-up and each dictionary during its search, never at the same
// time; the help file is open while its pages are on show.
inline constexpr int kConfigurationChannel = 1;
inline constexpr int kDictionaryChannel = 1;
inline constexpr int kHelpChannel = 3;

// Word entry takes at most this many letters (the next key ends the word), so an entry is found
// by its first kTypedLetters characters at most.
inline constexpr std::size_t kTypedLetters = 29;

// Columns of the screen the data are shown on; a longer help line or result wraps.
inline constexpr int kScreenColumns = 80;

// The longest meaning a result screen shows whole and leaves nothing of on the next: one that
// does not fit the result row starts on row 9, and each screen clears rows 5 to 16 only.
inline constexpr std::size_t kCleanMeaningLength = (16 - 9 + 1) * kScreenColumns;

// The match rule of a lookup: the entry's word begins with the typed word, character code for
// character code (letter case counts). A word shorter than the typed one never matches; an empty
// typed word matches every entry, so it finds the first.
constexpr bool entry_matches(std::string_view entry_word, std::string_view typed_word) {
  return entry_word.substr(0, typed_word.size()) == typed_word;
}

}  // namespace lexideck::datafiles
