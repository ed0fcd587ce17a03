// CSV as RFC 4180 has it: values split by commas, rows by CR LF, LF or CR; a value in double
// quotes holds commas and line ends, and a quote inside it is written twice. Fed in pieces of any
// size, it gives the same rows (and the same errors) as the whole text at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/import/sources.hpp"

namespace lexideck::tools {

class CsvParser {
 public:
  // `name` is used in messages.
  CsvParser(std::string name, RowSink sink) : name_(std::move(name)), sink_(std::move(sink)) {}

  // Throw SourceError for a quote never closed and for text after a closing quote.
  void feed(std::string_view bytes);
  void finish();

  std::uint64_t blank_lines() const { return blank_lines_; }

 private:
  enum class State {
    kFieldStart,     // nothing of the value yet
    kUnquoted,       // in a value without quotes
    kQuoted,         // inside quotes
    kQuoteInQuoted,  // a quote inside quotes: the closing one, or the first of two
    kAfterQuote,     // the closing quote was read; a comma or a line end must follow
  };

  void end_field();
  void end_row();

  std::string name_;
  RowSink sink_;
  State state_ = State::kFieldStart;
  SourceRow row_;
  std::string field_;
  bool row_has_text_ = false;  // anything at all since the row began
  bool skip_line_feed_ = false;  // a CR ended the row; a LF right after it belongs to it
  std::uint64_t line_ = 1;
  std::uint64_t row_line_ = 1;
  std::uint64_t quote_line_ = 1;
  std::uint64_t blank_lines_ = 0;
};

}  // namespace lexideck::tools
