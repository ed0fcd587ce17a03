// A plain whole-text reading of CSV (RFC 4180 as import takes it), index by index, to hold the
// streaming parser to: rows with the line each began on, empty lines counted, and the two errors
// (a quote never closed, text after a closing quote) with the line they name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexideck::fuzz {

struct CsvReading {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::uint64_t> lines;
  std::uint64_t blank_lines = 0;
  std::optional<std::uint64_t> error_line;  // set when the text is not CSV
};

inline CsvReading reference_csv(std::string_view data) {
  CsvReading reading;
  std::vector<std::string> fields;
  std::string field;
  std::uint64_t line = 1;
  std::uint64_t row_line = 1;
  bool row_has_text = false;
  bool after_quote = false;
  auto end_row = [&] {
    fields.push_back(std::move(field));
    field.clear();
    if (!row_has_text && fields.size() == 1) {
      ++reading.blank_lines;
    } else {
      reading.rows.push_back(std::move(fields));
      reading.lines.push_back(row_line);
    }
    fields.clear();
    row_has_text = false;
    after_quote = false;
  };
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '"' && field.empty() && !after_quote) {
      const std::uint64_t opened_on = line;
      row_has_text = true;
      for (++i;; ++i) {
        if (i >= data.size()) {
          reading.error_line = opened_on;
          return reading;
        }
        if (data[i] == '"') {
          if (i + 1 < data.size() && data[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          break;
        }
        if (data[i] == '\n') ++line;
        field += data[i];
      }
      after_quote = true;
      continue;
    }
    if (c == ',') {
      row_has_text = true;
      fields.push_back(std::move(field));
      field.clear();
      after_quote = false;
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      end_row();
      ++line;
      row_line = line;
      continue;
    }
    if (after_quote) {
      reading.error_line = line;
      return reading;
    }
    row_has_text = true;
    field += c;
  }
  if (row_has_text || !field.empty() || !fields.empty()) end_row();
  return reading;
}

}  // namespace lexideck::fuzz
