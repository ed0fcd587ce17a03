// CSV as RFC 4180 has it: quoted fields hold commas and line ends, a quote inside is doubled.
#include <string>
#include <vector>

#include "tools/import/source_text.hpp"
#include "tools/import/sources.hpp"

namespace lexideck::tools {

std::vector<SourceEntry> parse_csv(std::string_view data, std::string_view name, Columns columns,
                                   SourceNotes& notes) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::uint64_t> lines;
  data = without_byte_order_mark(data);

  std::vector<std::string> fields;
  std::string field;
  std::uint64_t line = 1;
  std::uint64_t row_line = 1;
  bool row_has_text = false;  // anything at all since the row began
  bool after_quote = false;   // the field was quoted and its closing quote was read
  auto end_row = [&] {
    fields.push_back(std::move(field));
    field.clear();
    if (!row_has_text && fields.size() == 1) {
      ++notes.blank_lines;
    } else {
      rows.push_back(std::move(fields));
      lines.push_back(row_line);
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
          throw SourceError(at(name, opened_on) + "the quote opened here is never closed");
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
      throw SourceError(at(name, line) + "text after the closing quote of a field (a quote "
                                         "inside a quoted field is written twice: \"\")");
    }
    row_has_text = true;
    field += c;
  }
  if (row_has_text || !field.empty() || !fields.empty()) end_row();
  return pick_columns(std::move(rows), lines, columns, notes);
}

}  // namespace lexideck::tools
