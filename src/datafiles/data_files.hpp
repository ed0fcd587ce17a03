// What Lexideck's data files are to the program that shows them: their names, the channels they
// are read on, how much of a word can be typed, how wide the screen is, and which dictionary
// entry a typed word finds.
//
// `lexideck` and `lexideck-dict` both take these from here, so the tool's checks and lookups can
// never drift from what the program does.
#pragma once

#include <cstddef>
#include <optional>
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

// The code page of a set's files: `ldeck.dat` may hold a fifth field after the second
// dictionary's name, the page's number; a set without it is in the PC's own page.
inline constexpr int kDefaultCodePage = 437;
inline constexpr std::size_t kCodePageField = 5;  // counted from 1

// The page number a fifth field names: decimal ASCII digits ("866"), at most five of them. An
// empty field names no page, so it is the default page, as for a set without the field. Nothing
// for any other text; whether the program knows the page is the caller's question.
constexpr std::optional<int> code_page_number(std::string_view field) {
  if (field.empty()) return kDefaultCodePage;
  if (field.size() > 5) return std::nullopt;
  int number = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// The match rule of a lookup: the entry's word begins with the typed word, character code for
// character code (letter case counts). A word shorter than the typed one never matches; an empty
// typed word matches every entry, so it finds the first.
constexpr bool entry_matches(std::string_view entry_word, std::string_view typed_word) {
  return entry_word.substr(0, typed_word.size()) == typed_word;
}

}  // namespace lexideck::datafiles
