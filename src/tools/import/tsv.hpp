// Tab-separated values: a row is one line (LF or CR LF), its values split at every tab; there is
// no quoting. Fed in pieces of any size, it gives the same rows as the whole text at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/import/sources.hpp"

namespace lexideck::tools {

class TsvParser {
 public:
  explicit TsvParser(RowSink sink) : sink_(std::move(sink)) {}

  void feed(std::string_view bytes);
  void finish();  // the end of the source: a last line without a line end is a row too

  std::uint64_t blank_lines() const { return blank_lines_; }

 private:
  void end_line(std::string_view line);

  RowSink sink_;
  std::string pending_;  // the start of a line that the next piece finishes
  SourceRow row_;
  std::uint64_t line_ = 1;
  std::uint64_t blank_lines_ = 0;
};

}  // namespace lexideck::tools
