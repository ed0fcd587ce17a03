// Picking the word and the meaning out of a TSV or CSV row, by column number or by the name a
// header row gives the column.
#pragma once

#include <cstddef>
#include <string>

#include "tools/import/sources.hpp"

namespace lexideck::tools {

class RowPicker {
 public:
  // `name` is the source, for messages; rows too short are counted in `notes`.
  RowPicker(ColumnLayout layout, std::string name, SourceNotes& notes, EntrySink sink);

  // Throws SourceError when a named column is not in the header.
  void take(SourceRow& row);

 private:
  void read_header(const SourceRow& row);

  ColumnLayout layout_;
  std::string name_;
  SourceNotes& notes_;
  EntrySink sink_;
  bool header_pending_;
  std::size_t word_ = 0;     // the columns, counted from 0
  std::size_t meaning_ = 0;
  SourceEntry entry_;
};

}  // namespace lexideck::tools
