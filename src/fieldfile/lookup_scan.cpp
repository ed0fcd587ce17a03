// The lookups' scan over the reader's block.
#include "fieldfile/lookup_scan.hpp"

#include "fieldfile/entry_skip.hpp"
#include "fieldfile/field_reader.hpp"

namespace lexideck::fieldfile {

std::uint64_t LookupScan::skip_entries(FieldReader& reader) const {
  const BlockInPlace block = reader.block_in_place();
  // With nothing left in the block there is nothing to judge in place, so 0 sends the caller to
  // read_field.
  if (block.pos >= block.end) return 0;
  const EntrySkip skip = fieldfile::skip_entries(block.data, block.pos, block.end, prefix_, path_);
  if (skip.entries == 0) return 0;
  // The reader does not scan the passed bytes itself, so the line ends found in them are handed
  // over with the new position.
  reader.pass_over({skip.end, skip.line_ends, skip.after_last_line_end});
  return skip.entries;
}

}  // namespace lexideck::fieldfile
