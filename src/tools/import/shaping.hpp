// Meanings laid out for the result screen, as import --sort --merge (and so init) writes them.
//
// The program clears rows 5 to 16 before each screen and draws its animation over rows 19 to 29,
// and a meaning that does not fit the rest of the result row starts on row 9. So a meaning shows
// whole, and leaves nothing behind on the next screen, only when it fits rows 9 to 16: 640
// characters. Every meaning written is made such a screen:
//
//  - it begins with the entry's own word in parentheses, "(Haus) house <n>; ...": what was typed
//    may be only the beginning of that word, and an entry that copies another's first screen
//    under a second spelling must still name the entry it comes from;
//  - the translations of all senses come first, the general senses before those with a domain
//    tag ("[adm.]", "[veraltet]", ...), and only then each sense's notes, examples and
//    cross-references, after " | " and the sense's first translation ("house: ..."), the senses
//    with examples first;
//  - what does not fit goes to further entries "Haus 2", "Haus 3", ..., cut between senses (a
//    sense too long for a screen by itself between its examples, or failing that between words),
//    and every screen that continues ends with "(more: Haus 2)", what to type next.
//
// The sense model is that of FreeDict's dictd databases once folded into one line: a sense is
// the headword line's pronunciations and grammar tags, optional domain tags in brackets, the
// translations split by commas, then notes ("Note: ..."), examples ("'ein Haus bauen'  - build a
// house") and cross-references ("Synonyms: {...}", "see: {...}"). Text of any other shape is a
// translation as it stands, so a plain word list only gains its label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/data_files.hpp"
#include "tools/import/entry_store.hpp"

namespace lexideck::tools {

// Rows 9 to 16 of 80 columns.
inline constexpr std::size_t kScreenMeaning = datafiles::kCleanMeaningLength;

struct ShapeOptions {
  bool split = true;               // --whole-meanings: one entry per word, however long
  bool translations_first = true;  // --source-order: each sense whole, in the source's order
  bool label = true;               // --no-label: no "(word)" in front
};

struct ShapeCounts {
  std::uint64_t split = 0;       // meanings longer than a screen, split
  std::uint64_t screens = 0;     // the entries they became
  std::uint64_t reordered = 0;   // meanings whose translations were moved before other text
  std::uint64_t kept_whole = 0;  // too long, but no word for a continuation was free
};

// One sense of a meaning, as views into it.
struct SenseParts {
  std::string_view head;         // pronunciations and grammar tags: "/kat/ <n>", "<neut, n, sg>"
  std::string_view domain;       // the tags in brackets before the translation: "[adm.]"
  std::string_view translation;  // up to the first note, example or cross-reference
  std::string_view details;      // the rest
};
SenseParts parse_sense(std::string_view meaning);

struct Layout {
  MergeStyle style = MergeStyle::kJoined;
  ShapeOptions options;
  std::size_t room = kScreenMeaning;  // per screen, label and "more:" included
};

// The screens of one entry: `word` is the entry's word, `name(k)` the word of screen k (from 2).
// With options.split off there is one screen of at most 32767 characters, and `left_out` counts
// the pieces that did not fit it.
struct Screens {
  std::vector<std::string> meanings;
  bool reordered = false;     // translations moved before other text, or senses moved
  std::size_t left_out = 0;
};
Screens lay_out(std::string_view word, const std::vector<MergedSense>& senses, const Layout& layout,
                const std::function<std::string(std::size_t)>& name);

// The words continuation screens are given: typable (29 characters at most) and found by typing
// them, so none is the beginning of another entry's word or of another continuation's.
class ContinuationNames {
 public:
  // `sorted` holds the store's entries sorted by word, and outlives this.
  ContinuationNames(const EntryStore& store, const std::vector<EntryStore::Handle>& sorted);

  // "Haus 2" for screen 2 of "Haus": the entry's typable word, cut so that the number fits, then
  // `separator` and the number; empty when nothing of the word is left.
  static std::string name(std::string_view word, std::string_view separator, std::size_t digits,
                          std::size_t screen);
  // The separators tried in turn until all the names of an entry are free.
  static const std::vector<std::string_view>& separators();

  bool free(std::string_view name) const;
  void give(std::string name);

 private:
  const EntryStore& store_;
  const std::vector<EntryStore::Handle>& words_;
  std::set<std::string, std::less<>> given_;
};

// True when `order` sorts and merges and `shape` leaves something to do: the meanings go through
// emit_shaped_entries.
inline bool shapes_meanings(const OrderOptions& order, const ShapeOptions& shape) {
  return order.sort && order.merge != MergeStyle::kNone &&
         (shape.split || shape.translations_first || shape.label);
}

// The store's entries sorted and merged as `order` asks (sort and a merge style), shaped as
// `shape` asks, to `take`: each entry's first screen in sorted order and its continuations where
// they sort, or directly after it when they sort before it (a word cut to make room for the
// number).
void emit_shaped_entries(const EntryStore& store, const OrderOptions& order,
                         const ShapeOptions& shape, MergeCounts& merged, ShapeCounts& counts,
                         const std::function<void(std::string_view word, std::string& meaning)>& take);

}  // namespace lexideck::tools
