// Reading a TSV or CSV source front to back in pieces, as UTF-8 whatever its encoding, with
// errors that name the source: one that cannot be opened or read (a directory, a read error),
// and bytes that are not UTF-8 when it should be.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "tools/import/sources.hpp"

namespace lexideck::tools {

using TextFeed = std::function<void(std::string_view utf8)>;

// Hands the source to `feed` piece after piece, as UTF-8 without a byte order mark; throws
// SourceError when the file cannot be read or (for UTF-8) holds a byte that is not UTF-8.
void read_text_source(const std::string& path, SourceEncoding encoding, const TextFeed& feed);

// The whole file, read as bytes; throws SourceError naming it when it cannot be read.
std::string read_whole_file(const std::string& path);

// Checks UTF-8 given in pieces of any size; a character may be split between pieces.
class Utf8Checker {
 public:
  explicit Utf8Checker(std::string name) : name_(std::move(name)) {}

  // The checked text to use, which holds back the bytes of a character the next piece finishes.
  // The view stays valid until the next call.
  std::string_view check(std::string_view piece);
  void finish();  // the end of the text: a character left unfinished is an error

 private:
  [[noreturn]] void fail(unsigned char byte) const;

  std::string name_;
  std::string joined_;  // the held-back bytes and the next piece
  std::string held_;
  std::uint64_t line_ = 1;
  bool at_start_ = true;
};

// One byte of a single-byte encoding as UTF-8, appended to `out`.
void append_as_utf8(std::string& out, unsigned char byte, SourceEncoding encoding);

}  // namespace lexideck::tools
