// Tab-separated values: one row a line, values split at every tab, no quoting.
#include <string>
#include <vector>

#include "tools/import/source_text.hpp"
#include "tools/import/sources.hpp"

namespace lexideck::tools {

std::vector<SourceEntry> parse_tsv(std::string_view data, Columns columns, SourceNotes& notes) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::uint64_t> lines;
  data = without_byte_order_mark(data);
  for (std::uint64_t line = 1; !data.empty(); ++line) {
    const auto end = data.find('\n');
    std::string_view row = data.substr(0, end);
    data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
    if (row.ends_with('\r')) row.remove_suffix(1);
    if (row.empty()) {
      ++notes.blank_lines;
      continue;
    }
    std::vector<std::string> fields;
    for (;;) {
      const auto tab = row.find('\t');
      fields.emplace_back(row.substr(0, tab));
      if (tab == std::string_view::npos) break;
      row.remove_prefix(tab + 1);
    }
    rows.push_back(std::move(fields));
    lines.push_back(line);
  }
  return pick_columns(std::move(rows), lines, columns, notes);
}

}  // namespace lexideck::tools
