// Fuzzes the CSV parser: its rows, empty lines and errors must be those of a plain whole-text
// reading, whether the text comes in one piece or in many; and rows written back in RFC 4180
// quoting must read back as the same rows.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "reference_csv.hpp"
#include "split_feed.hpp"
#include "tools/import/csv.hpp"

namespace {

using lexideck::tools::SourceRow;

lexideck::fuzz::CsvReading parsed(std::string_view text, std::uint32_t seed) {
  lexideck::fuzz::CsvReading reading;
  // The name and its colon make up the 9 characters the handler below skips, so "fuzz.csv:12: ..."
  // yields 12; a name of another length needs another offset.
  lexideck::tools::CsvParser parser("fuzz.csv", [&](SourceRow& row) {
    reading.rows.push_back(row.fields);
    reading.lines.push_back(row.line);
  });
  try {
    lexideck::fuzz::feed_in_pieces(text, seed, [&](std::string_view piece) { parser.feed(piece); });
    // Stays inside the try, since a quote left open is certain only once the text has ended.
    parser.finish();
  } catch (const lexideck::tools::SourceError& error) {
    // "fuzz.csv:LINE: ..."
    reading.error_line = std::stoull(std::string(error.what()).substr(9));
    reading.rows.clear();
    reading.lines.clear();
    return reading;
  }
  reading.blank_lines = parser.blank_lines();
  return reading;
}

bool same(const lexideck::fuzz::CsvReading& a, const lexideck::fuzz::CsvReading& b) {
  // An error on one side alone compares unequal. Blank lines are left out here because the
  // reference keeps those counted before the error, while parsed() leaves 0.
  if (a.error_line || b.error_line) return a.error_line == b.error_line;
  return a.rows == b.rows && a.lines == b.lines && a.blank_lines == b.blank_lines;
}

// Quotes every field, so a row holding one empty field becomes "" and is not read back as a blank
// line.
std::string written(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += ',';
      text += '"';
      for (const char c : row[i]) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    text += "\r\n";
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint32_t seed = input.ConsumeIntegral<std::uint32_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();
  lexideck::fuzz::CsvReading expected = lexideck::fuzz::reference_csv(text);
  if (expected.error_line) {
    expected.rows.clear();
    expected.lines.clear();
  }
  if (!same(parsed(text, 0), expected)) std::abort();
  // Setting the low bit keeps the seed from being the 0 used above.
  if (!same(parsed(text, seed | 1), expected)) std::abort();
  if (!expected.error_line) {
    const auto again = parsed(written(expected.rows), seed);
    if (again.error_line || again.rows != expected.rows) std::abort();
  }
  return 0;
}
