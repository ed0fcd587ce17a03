// Turning a dictionary around for the other direction. A meaning lists the translations of its
// word: numbered senses ("1. daughter 2. girl, lass"), lists split by commas and semicolons, each
// translation perhaps with grammar tags (<n>, {f}), glosses in parentheses and domain tags
// ([cook.]), and after the translations examples ("ein Haus bauen" - build a house) and
// references (see: {Häuser}). Each translation becomes a word of its own whose meaning is the
// source word; what cannot be a word to look up is left out and counted.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import/sources.hpp"

namespace lexideck::tools {

// A list item of more words than this is a sentence or a definition, not a word to look up.
inline constexpr std::size_t kMaxTranslationWords = 8;

// One translation a meaning lists, as a word to look up.
struct Translation {
  std::string word;
  std::string context;  // the domain tags that went with it ("[cook.] [Am.]")
};

// What splitting one meaning gave.
struct TranslationList {
  std::vector<Translation> translations;  // in the meaning's order, each word once
  std::uint64_t without_word = 0;  // senses or items that held only tags or a pronunciation
  std::uint64_t sentences = 0;     // items that read as sentences, not words to look up
};

// The translations a meaning (UTF-8, on one line) lists.
TranslationList list_translations(std::string_view meaning);

struct ReversalCounts {
  std::uint64_t entries = 0;           // source entries
  std::uint64_t words = 0;             // entries made from them
  std::uint64_t not_turned = 0;        // source entries that gave no word
  std::uint64_t first_not_turned = 0;  // the line of the first of them
  std::uint64_t without_word = 0;
  std::uint64_t sentences = 0;
};

class Reversal {
 public:
  // Hands `sink` one entry per translation in the entry's meaning: the translation is its word,
  // and its meaning is the source word, the source's note (a dictd headword line's
  // pronunciation and tags) and the translation's domain tags.
  void turn(SourceEntry& entry, const EntrySink& sink);

  const ReversalCounts& counts() const { return counts_; }
  // Empty when the source could be turned around; otherwise why not (most of its meanings
  // gave no word: they are definitions or sentences rather than lists of translations).
  std::string refusal() const;
  // The report's lines for the turning around.
  void report(std::ostream& out) const;

 private:
  ReversalCounts counts_;
  SourceEntry made_;
};

}  // namespace lexideck::tools
