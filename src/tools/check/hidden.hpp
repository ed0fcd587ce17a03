// Entries a lookup can never reach.
//
// The program shows the first entry, in file order, whose word begins with the typed word. A
// typed word holds at most 29 characters, and Esc or Enter end the typing, so what can be typed
// of a word is its typable key: the first 29 characters, cut before the first Esc or carriage
// return. An entry is found only as an earlier one when its key is the beginning of an earlier
// entry's word: "hous" after "house", or a second "cat".
//
// The finder keeps the key of every word, sorts them and walks the sorted keys from the last to
// the first: all keys that begin with a given one come right after it, so by the time the walk
// reaches a key it has seen every key that begins with it, and knows the earliest entry among
// them, which is the entry a lookup of that key finds. The walk keeps only that earliest entry
// for each beginning of the key it is at (at most 30 of them), so it can stop anywhere and go on
// with the keys that follow.
//
// Memory is bounded whatever the words are: keys are held as fixed records of 16 bytes (the
// first 8 key bytes inline, the rest beside them), at most a budget of them. When they do not
// all fit, a reading keeps the keys that come first in the walk's order (the highest keys, and
// of one key its earliest entries) and gives up the rest as the budget fills; the entries are
// then read again for each further stretch of keys that fits, and the walk goes on from where the
// stretch before ended. The first reading counts the keys per first two bytes, so a stretch of
// whole buckets that fits is known before its reading; only a bucket over the budget on its own
// is split as it is read. Words that share any number of first characters, and one word repeated
// any number of times, are split between readings the same way.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/data_files.hpp"

namespace lexideck::tools {

constexpr std::size_t kTypedWordLimit = datafiles::kTypedLetters;

// What of `word` can be typed: its first 29 characters, up to the first Esc or carriage return.
std::string_view typable_key(std::string_view word);

class HiddenEntryFinder {
 public:
  struct Hidden {
    std::uint64_t entry;     // the entry that can never be shown
    std::uint64_t found_as;  // the earlier entry a lookup of its key finds instead
  };

  // Feeds the entries once more, in file order, to `add`; for the passes after the first.
  using Add = std::function<void(std::string_view word, std::uint64_t entry)>;
  using Replay = std::function<void(const Add& add)>;

  static constexpr std::size_t kDefaultBudget = std::size_t{48} << 20;
  explicit HiddenEntryFinder(std::size_t budget_bytes = kDefaultBudget);
  ~HiddenEntryFinder();
  HiddenEntryFinder(const HiddenEntryFinder&) = delete;
  HiddenEntryFinder& operator=(const HiddenEntryFinder&) = delete;

  // Adds an entry with a word that is not empty; entry numbers rise in file order.
  void add(std::string_view word, std::uint64_t entry);

  // Calls `found` for every hidden entry, in no particular order. `replay` is called only when
  // the keys did not fit the budget, once per further pass.
  void find(const Replay& replay, const std::function<void(const Hidden&)>& found);

  // The number of passes over the entries the last find() took, the first reading included.
  int passes() const { return passes_; }
  // The most bytes of keys held at once (records and the rest of long keys), never over the
  // budget.
  std::size_t peak_bytes() const { return peak_bytes_; }

 private:
  struct Store;
  struct Walk;
  // A place in the walk's order: a key and an entry of it.
  struct Bound {
    std::string key;
    std::uint64_t entry = 0;
    std::uint64_t head = 0;  // the key's first eight bytes, which most comparisons need alone
  };
  void take(Store& store, std::string_view word, std::uint64_t entry);
  void give_up_last(Store& store, std::string_view key, std::uint64_t entry);
  void search(Store& store, const std::function<void(const Hidden&)>& found);

  std::size_t budget_;
  std::unique_ptr<Store> first_;  // the keys of the first reading
  std::unique_ptr<Walk> walk_;
  // The stretch of the walk's order a reading keeps: from `from_` (the end of the stretch
  // before), up to but not including `until_` (where it gave up keys, if it had to).
  std::optional<Bound> from_;
  std::optional<Bound> until_;
  int passes_ = 0;
  std::size_t peak_bytes_ = 0;
  // The bytes of each first two key bytes' records, from the first reading: a later reading
  // that can take whole buckets knows where its stretch ends before it starts.
  std::vector<std::uint64_t> bucket_bytes_;
};

}  // namespace lexideck::tools
