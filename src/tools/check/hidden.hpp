// Entries a lookup can never reach.
//
// The program shows the first entry, in file order, whose word begins with the typed word, and a
// typed word holds at most 29 characters. So an entry is found only as an earlier one when the
// first 29 characters of its word (all of it when shorter) are the beginning of an earlier
// entry's word: "hous" after "house", or a second "cat". The finder keeps those first 29
// characters of every word, sorts them once at the end and walks the sorted list, where all words
// that begin with a given text follow it directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/data_files.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::tools {

constexpr std::size_t kTypedWordLimit = datafiles::kTypedLetters;

class HiddenEntryFinder {
 public:
  struct Hidden {
    std::uint32_t entry;     // the entry that can never be shown
    std::uint32_t found_as;  // the earlier entry a lookup of its word finds instead
  };

  // Adds the next entry, in file order; returns its number (from 0).
  std::uint32_t add(std::string_view word, const fieldfile::FieldPosition& position);

  // Every hidden entry, in file order.
  std::vector<Hidden> find() const;

  std::size_t size() const { return entries_.size(); }
  // The first 29 characters of the entry's word, and whether the word is longer.
  std::string_view key(std::uint32_t entry) const;
  bool cut(std::uint32_t entry) const { return entries_[entry].cut; }
  fieldfile::FieldPosition position(std::uint32_t entry) const;

 private:
  struct Entry {
    std::uint64_t pool_offset;
    std::uint32_t line;
    std::uint32_t column;
    std::uint8_t length;
    bool cut;
  };
  std::string pool_;
  std::vector<Entry> entries_;
};

}  // namespace lexideck::tools
