// The lookups' scan: passes over the dictionary entries that cannot match the word looked up,
// where they lie in the field reader's block, so that only an entry that may match is read field
// by field. It owns the word, the scan path and the rule of what may match; the reader only lends
// its block and moves past what the scan vouches for, and the pass over the bytes (entry_skip.hpp)
// runs for it. The buffer / searcher / matcher split of ripgrep: the byte source fills blocks,
// the reader holds one, the scan searches it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fieldfile/byte_classes.hpp"
#include "fieldfile/stop_scan.hpp"

namespace lexideck::fieldfile {

class FieldReader;

class LookupScan {
 public:
  explicit LookupScan(std::string_view prefix, ScanPath path = widest_scan_path())
      : prefix_(prefix), path_(path) {}

  const std::string& prefix() const { return prefix_; }
  ScanPath path() const { return path_; }

  // Passes over whole entries (a word field and a meaning field) that lie in the reader's block
  // and whose word cannot begin with the prefix, and returns how many. It stops before an entry
  // that may match and before one it cannot judge in place, which the caller then reads with
  // read_field; so it never fails, and 0 says only "read the next entry yourself". Call it where
  // an entry begins.
  std::uint64_t skip_entries(FieldReader& reader) const;

 private:
  std::string prefix_;
  ScanPath path_;
};

// The rule of what may match, as the pass sees words in place. The match rule itself
// (datafiles/data_files.hpp) compares the value the field rules give; in place, a word that
// begins with a blank, a tab or a quote is left to them (kOddWordFirst), and so is any word whose
// first bytes are the prefix's: its trailing blanks, which are not part of it, may hold the
// prefix's last bytes. The pass over whole windows looks at a word's first two bytes only (one
// for a one-byte prefix), so it stops where they are the prefix's; the entry-at-a-time pass then
// compares the whole prefix.
constexpr ClassSet kOddWordFirst = kBlank | kTab | kQuote;

inline bool may_match(const unsigned char* word, std::size_t length, std::string_view prefix) {
  if (length < prefix.size()) return false;
  return prefix.empty() || (word[0] == static_cast<unsigned char>(prefix[0]) &&
                            std::memcmp(word, prefix.data(), prefix.size()) == 0);
}

}  // namespace lexideck::fieldfile
