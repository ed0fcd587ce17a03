// The entries of an import that sorts or merges, kept compactly: each entry is its two sizes and
// its bytes in one of a list of large blocks, so the store costs little more than the text itself
// and never needs one huge piece of memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import/case_entries.hpp"

namespace lexideck::tools {

class EntryStore {
 public:
  using Handle = std::uint64_t;  // block and place in it

  void add(std::string_view word, std::string_view meaning);
  std::uint64_t size() const { return count_; }

  std::string_view word(Handle handle) const;
  std::string_view meaning(Handle handle) const;

  // Every entry in the order added.
  std::vector<Handle> handles() const;

 private:
  std::vector<std::string> blocks_;
  std::uint64_t count_ = 0;
};

enum class MergeStyle { kNone, kJoined, kNumbered };

struct OrderOptions {
  bool sort = false;
  MergeStyle merge = MergeStyle::kNone;
  CaseOptions cases;  // entries for the words' lower-case and plain-letter forms; sorted only
};

struct MergeCounts {
  std::uint64_t merged = 0;          // entries that now hold more than one source entry
  std::uint64_t merged_sources = 0;  // the source entries that went into them
  std::uint64_t duplicates = 0;      // source entries equal to one already in their entry
  std::uint64_t cut = 0;             // merged meanings cut at a sense to fit a field
  std::uint64_t senses_cut = 0;      // the senses left out by those cuts
  CaseCounts cases;                  // the entries added for other forms of the words
};

// One source entry of a merged one: its own word when that is not the entry's (a longer word
// whose first typed letters are the same), and its meaning.
struct MergedSense {
  std::string_view word;
  std::string_view meaning;
  bool operator==(const MergedSense&) const = default;
};

// Hands the store's entries to `take` in the order asked for: sorted by word (byte order, so a
// word comes before its longer forms) and, when merging, the entries that only the same first
// typed letters can reach joined into one, in source order; and, when sorting, with the entries
// the case options ask for among them, each a copy of its real entry (case_entries.hpp).
void emit_entries(const EntryStore& store, const OrderOptions& options, MergeCounts& counts,
                  const std::function<void(std::string_view word, std::string& meaning)>& take);

// The store's entries in the order asked for: by word when sorting, else by their first typed
// letters when merging (so that a group's entries lie together), else as added.
std::vector<EntryStore::Handle> ordered_entries(const EntryStore& store, const OrderOptions& options);

// The same entries when merging, each as its senses in source order (repeats left out) rather
// than one joined meaning, for a caller that lays them out itself; nothing is cut. `order` is
// ordered_entries(store, options). `group` numbers the entries as written, from 0; an entry
// added for another's lower-case or plain-letter form (`added_word`, when the order asks for
// those) comes with its real entry's group, word and senses, and is handed over where it sorts:
// before its real entry or after it.
using SenseSink = std::function<void(std::size_t group, std::string_view word,
                                     const std::vector<MergedSense>& senses,
                                     std::optional<std::string_view> added_word)>;
void emit_senses(const EntryStore& store, const std::vector<EntryStore::Handle>& order,
                 const OrderOptions& options, MergeCounts& counts, const SenseSink& take);

}  // namespace lexideck::tools
