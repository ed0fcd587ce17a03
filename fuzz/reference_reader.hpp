// A plain, byte-at-a-time reading of the field rules over data held in memory: the yardstick the
// fuzzer holds the real reader's block scans and fast paths against.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexideck::fuzz {

class ReferenceReader {
 public:
  explicit ReferenceReader(std::string_view bytes) {
    // The first Ctrl-Z ends the data; NUL bytes are not there at all.
    for (char c : bytes) {
      if (c == '\x1a') break;
      if (c != '\0') data_ += c;
    }
  }

  // The next value, or nothing when no field is left.
  std::optional<std::string> read() {
    while (at(i_) == ' ') ++i_;
    if (i_ == data_.size()) return std::nullopt;
    if (data_[i_] == '"') return quoted();
    if (data_[i_] == '\t' && at(i_ + 1) == '"') {
      i_ += 1;
      return between_quotes();
    }
    if (data_[i_] == '\n') {
      std::size_t j = i_;
      while (at(j) == '\n') ++j;
      if (at(j) == '"') {
        i_ = j;
        return between_quotes();
      }
    }
    return unquoted();
  }

 private:
  int at(std::size_t k) const { return k < data_.size() ? static_cast<unsigned char>(data_[k]) : -1; }

  void line_end() {
    ++i_;  // the CR
    if (at(i_) == '\n') ++i_;
  }

  void drop_line_feeds() {
    while (at(i_) == '\n') ++i_;
    if (at(i_) == '\r') ++i_;
  }

  std::string quoted() {
    std::string value;
    ++i_;
    while (i_ < data_.size() && data_[i_] != '"') value += data_[i_++];
    if (i_ == data_.size()) return value;
    ++i_;
    while (at(i_) == ' ') ++i_;
    if (at(i_) == ',') {
      ++i_;
    } else if (at(i_) == '\r') {
      line_end();
    }
    return value;
  }

  std::string between_quotes() {
    std::string value;
    ++i_;  // the quote
    bool closed = false;
    for (;;) {
      const int c = at(i_);
      if (c < 0) return value;
      if (c == ',') {
        ++i_;
        return value;
      }
      if (c == '\r') {
        line_end();
        return value;
      }
      ++i_;
      if (c == '\n') {
        drop_line_feeds();
      } else if (c == '"') {
        closed = true;
      } else if (!closed) {
        value += static_cast<char>(c);
      }
    }
  }

  std::optional<std::string> unquoted() {
    std::string collected;
    bool content = false;  // a byte other than blanks and line feeds
    for (;;) {
      const int c = at(i_);
      if (c < 0) {
        if (!content) return std::nullopt;
        break;
      }
      if (c == ',') {
        ++i_;
        break;
      }
      if (c == '\r') {
        line_end();
        break;
      }
      ++i_;
      if (c == '\n') {
        drop_line_feeds();
        continue;
      }
      collected += static_cast<char>(c);
      if (c != ' ') content = true;
    }
    const auto first = collected.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const auto last = collected.find_last_not_of(' ');
    return collected.substr(first, last - first + 1);
  }

  std::string data_;
  std::size_t i_ = 0;
};

}  // namespace lexideck::fuzz
