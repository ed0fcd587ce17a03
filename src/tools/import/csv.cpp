// CSV, byte by byte through a small state machine, so a row may span any number of pieces.
#include "tools/import/csv.hpp"

namespace lexideck::tools {
namespace {

// Splits CSV text into rows for the sink, keeping its state in members so that feed can stop
// between any two bytes. feed collects a value in field_, end_field moves it into row_, and
// end_row passes the row on or counts a blank line. The caller feeds the pieces in order and then
// calls finish, which delivers a last row that has no line end.
std::string at(std::string_view name, std::uint64_t line) {
  return std::string(name) + ":" + std::to_string(line) + ": ";
}

}  // namespace

void CsvParser::end_field() {
  row_.fields.push_back(std::move(field_));
  field_.clear();
  state_ = State::kFieldStart;
}

void CsvParser::end_row() {
  end_field();
  // A quoted empty value sets row_has_text_, so a line of just "" is a row with one empty field,
  // not a blank line.
  if (!row_has_text_ && row_.fields.size() == 1) {
    ++blank_lines_;
  } else {
    row_.line = row_line_;
    sink_(row_);
  }
  row_.fields.clear();
  row_has_text_ = false;
}

void CsvParser::feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (skip_line_feed_) {
      skip_line_feed_ = false;
      if (c == '\n') continue;
    }
    switch (state_) {
      case State::kQuoted:
        if (c == '"') {
          state_ = State::kQuoteInQuoted;
        } else {
          if (c == '\n') ++line_;
          // Copy the run up to the next quote or line feed at once.
          const auto stop = bytes.find_first_of("\"\n", i + 1);
          const std::size_t end = stop == std::string_view::npos ? bytes.size() : stop;
          field_.append(bytes.substr(i, end - i));
          // The loop's ++i then lands on the quote or line feed that ended the run, which is where
          // a line feed gets counted.
          i = end - 1;
        }
        continue;
      case State::kQuoteInQuoted:
        if (c == '"') {
          field_ += '"';
          state_ = State::kQuoted;
          continue;
        }
        state_ = State::kAfterQuote;
        break;  // this byte follows the closing quote
      default:
        break;
    }
    if (c == ',') {
      row_has_text_ = true;
      end_field();
    } else if (c == '\r' || c == '\n') {
      end_row();
      ++line_;
      row_line_ = line_;
      skip_line_feed_ = c == '\r';
    } else if (state_ == State::kAfterQuote) {
      throw SourceError(at(name_, line_) + "text after the closing quote of a field (a quote "
                                           "inside a quoted field is written twice: \"\")");
    } else if (c == '"' && state_ == State::kFieldStart) {
      row_has_text_ = true;
      quote_line_ = line_;
      state_ = State::kQuoted;
    } else {
      row_has_text_ = true;
      field_ += c;
      state_ = State::kUnquoted;
    }
  }
}

void CsvParser::finish() {
  skip_line_feed_ = false;
  if (state_ == State::kQuoted) {
    throw SourceError(at(name_, quote_line_) + "the quote opened here is never closed");
  }
  // With no more input, this quote cannot be the first of two, so it closed the value.
  if (state_ == State::kQuoteInQuoted) state_ = State::kAfterQuote;
  if (row_has_text_ || !field_.empty() || !row_.fields.empty()) end_row();
}

}  // namespace lexideck::tools
