// Tab-separated values, line by line.
#include "tools/import/tsv.hpp"

namespace lexideck::tools {

// Collects bytes into lines and hands each non-blank line to the sink as a row. Whole lines are
// parsed in place; only one split between pieces is copied into pending_, which finish flushes.
void TsvParser::feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    if (end == std::string_view::npos) {
      pending_.append(bytes);
      return;
    }
    if (pending_.empty()) {
      end_line(bytes.substr(0, end));
    } else {
      pending_.append(bytes.substr(0, end));
      end_line(pending_);
      pending_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
}

void TsvParser::finish() {
  if (!pending_.empty()) end_line(pending_);
  pending_.clear();
}

void TsvParser::end_line(std::string_view line) {
  const std::uint64_t number = line_++;
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line.empty()) {
    ++blank_lines_;
    return;
  }
  row_.fields.clear();
  for (;;) {
    const auto tab = line.find('\t');
    // With no tab left, npos takes the rest. "a" and a tab give two values, the second empty.
    row_.fields.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  row_.line = number;
  sink_(row_);
}

}  // namespace lexideck::tools
