// Entries a lookup can never reach.
//
// The program shows the first entry, in file order, whose word begins with the typed word. A
// typed word holds at most 29 characters, and Esc or Enter end the typing, so what can be typed
// of a word is its typable key: the first 29 characters, cut before the first Esc or carriage
// return. An entry is found only as an earlier one when its key is the beginning of an earlier
// entry's word: "hous" after "house", or a second "cat".
//
// The finder keeps the key of every word, sorts them and walks the sorted keys, where all keys
// that begin with a given one follow it directly. Memory is bounded: keys are held as fixed
// records of 16 bytes (the first 8 key bytes inline, the rest beside them). When they do not all
// fit the budget, the first reading keeps the keys of the lowest first two key bytes that fit,
// and the entries are read again for each further range of first two key bytes that fits. Two
// keys that differ in their first two bytes can only be related through a key of one byte or
// none, and for those the earliest entry is known from the first reading.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

 private:
  struct Store;
  void count(std::string_view key, std::uint64_t entry);
  void give_up_highest_buckets(Store& store);
  void search(Store& store, const std::function<void(const Hidden&)>& found) const;

  std::size_t budget_;
  std::unique_ptr<Store> first_;    // the keys of the first reading, while they fit
  std::vector<std::uint64_t> per_bucket_;  // records per first two key bytes
  std::vector<std::uint64_t> tail_bytes_;  // their bytes beyond the eighth
  std::uint64_t first_of_byte_[256];       // earliest entry whose key begins with the byte
  std::uint64_t first_entry_;              // earliest entry of all
  int passes_ = 0;
};

}  // namespace lexideck::tools
