// Fuzzes the TSV parser: the rows must be those of a plain reading of the format (lines split at
// LF, one CR before it dropped, values split at every tab, empty lines counted), whether the text
// comes in one piece or in many.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "split_feed.hpp"
#include "tools/import/tsv.hpp"

namespace {

using lexideck::tools::SourceRow;

struct Reading {
  std::vector<SourceRow> rows;
  std::uint64_t blank_lines = 0;
};

Reading plain_reading(std::string_view text) {
  Reading reading;
  std::uint64_t line = 1;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n') ++end;
    std::string row(text.substr(start, end - start));
    if (!row.empty() && row.back() == '\r') row.pop_back();
    if (row.empty()) {
      ++reading.blank_lines;
    } else {
      SourceRow r;
      r.line = line;
      std::string value;
      for (const char c : row) {
        if (c == '\t') {
          r.fields.push_back(value);
          value.clear();
        } else {
          value += c;
        }
      }
      r.fields.push_back(value);
      reading.rows.push_back(r);
    }
    ++line;
    start = end + 1;
  }
  return reading;
}

Reading parsed(std::string_view text, std::uint32_t seed) {
  Reading reading;
  lexideck::tools::TsvParser parser([&](SourceRow& row) { reading.rows.push_back(row); });
  lexideck::fuzz::feed_in_pieces(text, seed, [&](std::string_view piece) { parser.feed(piece); });
  parser.finish();
  reading.blank_lines = parser.blank_lines();
  return reading;
}

bool same(const Reading& a, const Reading& b) {
  if (a.blank_lines != b.blank_lines || a.rows.size() != b.rows.size()) return false;
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    if (a.rows[i].fields != b.rows[i].fields || a.rows[i].line != b.rows[i].line) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();
  const Reading expected = plain_reading(text);
  if (!same(parsed(text, 0), expected)) std::abort();
  if (!same(parsed(text, seed | 1), expected)) std::abort();
  return 0;
}
