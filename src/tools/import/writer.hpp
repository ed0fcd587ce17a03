// Writing dictionary files so that the program reads every value back exactly.
//
// A value goes in double quotes when the reader would otherwise change it: when it holds a comma
// or a line end, or begins with a blank or tab, or ends with a blank. A quoted value cannot hold a
// double quote, and an unquoted one cannot begin with one; such a value is mended, its double
// quotes becoming single ones. Lines end with CR LF.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/check/problems.hpp"

namespace lexideck::tools {

bool needs_quotes(std::string_view value);

struct Mending {
  bool quotes = false;     // double quotes became single quotes
  bool truncated = false;  // cut to 32767 characters, the most a field can hold
};
// Changes a CP437 value, where it must, into one the format can carry.
Mending make_representable(std::string& value);

// The value as it is written in the file, quoted when it needs to be. The value must be
// representable (see make_representable).
std::string field_text(std::string_view value);

struct DictionaryEntry {
  std::string word;     // CP437, representable
  std::string meaning;  // CP437, representable
};

// The whole file: one entry per line, word and meaning split by a comma, CR LF line ends.
std::string dictionary_text(const std::vector<DictionaryEntry>& entries);

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WriteResult {
  std::uint64_t entries = 0;
  std::uint64_t hidden = 0;                // entries no lookup can reach
  std::vector<Problem> hidden_examples;  // the first few of them
};

// Writes `output` through a temporary file in its directory, reads the temporary file back with
// the program's reader and renames it into place only when every field reads back as written and
// the check finds nothing wrong with its format. Without `replace` an existing `output` is never
// touched. On any failure nothing is left behind and OutputError tells why.
WriteResult write_dictionary_file(const std::string& output,
                                  const std::vector<DictionaryEntry>& entries, bool replace);

}  // namespace lexideck::tools
