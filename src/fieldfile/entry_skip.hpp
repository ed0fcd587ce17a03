// Passing over dictionary entries where they lie in a read block: the scan behind a lookup. An
// entry is two fields, a word and its meaning; most are plain (an unquoted or quoted field that
// ends at a comma or CR LF inside the block) and can be judged by the match rule without being
// copied, field after field on the stop masks. Anything else is left to the field reader.
#pragma once

#include <cstdint>
#include <string_view>

#include "fieldfile/stop_scan.hpp"

namespace lexideck::fieldfile {

struct EntrySkip {
  std::uint64_t entries = 0;   // entries passed over
  std::size_t end = 0;         // block index after the last of them
  std::uint64_t line_ends = 0; // CR LF line ends in them
  std::size_t after_last_line_end = 0;  // block index after the last of those (when any)
};

// Passes over the entries from block index `pos` on whose word does not begin with `prefix`,
// and stops before the first entry that may match or that is not plain: one that does not lie
// wholly in the block, a field that begins with a blank, tab, line feed, NUL or Ctrl-Z, holds a
// NUL, Ctrl-Z or line end, ends otherwise than at a comma or CR LF, or exceeds the length limit.
// `pos` must be where an entry begins and a field would begin by the rules. `block` holds
// `size` bytes and may be read up to the end of its last 64-byte window and one byte beyond.
EntrySkip skip_entries(const unsigned char* block, std::size_t pos, std::size_t size,
                       std::string_view prefix, ScanPath path);

}  // namespace lexideck::fieldfile
