// Columns by number or by header name.
#include "tools/import/columns.hpp"

#include <algorithm>
#include <charconv>

#include "charset/cp437.hpp"

namespace lexideck::tools {
namespace {

// Chooses which columns of a table row become the word and the meaning. parse_columns splits the
// option text at the first comma and parse_choice reads each half: digits give a number from 1 to
// 10000, other text a header name with number 0. RowPicker then takes the rows in order. When a
// header is due, the first row goes to read_header, which sets word_ and meaning_; later rows that
// are long enough fill entry_ and go to the sink.
std::optional<ColumnChoice> parse_choice(std::string_view text) {
  if (text.empty()) return std::nullopt;
  if (text.find_first_not_of("0123456789") != std::string_view::npos) {
    return ColumnChoice{0, std::string(text)};
  }
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0 || value > 10000) {
    return std::nullopt;
  }
  return ColumnChoice{value, {}};
}

// A header value as a message may show it: control codes as the PC draws them, so none reaches
// the terminal as a control.
std::string shown(std::string_view utf8) {
  std::string text = "'";
  while (!utf8.empty()) {
    const char32_t c = charset::take_utf8(utf8);
    charset::append_utf8(text, c < 0x20 || (c >= 0x7F && c < 0xA0)
                                   ? charset::cp437_to_unicode(static_cast<std::uint8_t>(c & 0xFF))
                                   : c);
  }
  return text + "'";
}

std::string_view trimmed(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Further commas belong to the second half: "1,b,c" is column 1 and the column named "b,c".
std::optional<ColumnLayout> parse_columns(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto word = parse_choice(text.substr(0, comma));
  const auto meaning = parse_choice(text.substr(comma + 1));
  if (!word || !meaning) return std::nullopt;
  ColumnLayout layout;
  layout.word = *word;
  layout.meaning = *meaning;
  return layout;
}

// A named column has number 0, so the subtraction wraps to the largest size_t. A name also forces
// header_pending_, and read_header replaces that value before a row is picked.
RowPicker::RowPicker(ColumnLayout layout, std::string name, SourceNotes& notes, EntrySink sink)
    : layout_(std::move(layout)),
      name_(std::move(name)),
      notes_(notes),
      sink_(std::move(sink)),
      header_pending_(layout_.header || layout_.named()),
      word_(layout_.word.number - 1),
      meaning_(layout_.meaning.number - 1) {
  notes_.columns_needed = std::max(layout_.word.number, layout_.meaning.number);
}

// A numbered choice is not looked up in the header; of two columns with the same name the leftmost
// wins.
void RowPicker::read_header(const SourceRow& row) {
  auto find = [&](const ColumnChoice& choice) -> std::size_t {
    if (choice.number != 0) return choice.number - 1;
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
      if (trimmed(row.fields[i]) == choice.name) return i;
    }
    std::string names;
    for (const std::string& field : row.fields) names += (names.empty() ? "" : ", ") + shown(field);
    throw SourceError(name_ + ":" + std::to_string(row.line) + ": no column named " +
                      shown(choice.name) + " in the header (its columns: " + names + ")");
  };
  word_ = find(layout_.word);
  meaning_ = find(layout_.meaning);
  notes_.columns_needed = std::max(word_, meaning_) + 1;
}

void RowPicker::take(SourceRow& row) {
  if (header_pending_) {
    header_pending_ = false;
    read_header(row);
    return;
  }
  // The places count from 0, so with columns 1 and 3 a row of two fields is short: 2 <= 2.
  if (row.fields.size() <= std::max(word_, meaning_)) {
    if (notes_.short_rows++ == 0) notes_.first_short_row = row.line;
    return;
  }
  // With one column for both, the word must be a copy, as moving it out would lose the text the
  // meaning needs.
  if (word_ == meaning_) {
    entry_.word = row.fields[word_];
    entry_.meaning = std::move(row.fields[meaning_]);
  } else {
    entry_.word = std::move(row.fields[word_]);
    entry_.meaning = std::move(row.fields[meaning_]);
  }
  entry_.line = row.line;
  sink_(entry_);
}

}  // namespace lexideck::tools
