// Writing dictionary files so that the program reads every value back exactly.
//
// A value goes in double quotes when the reader would otherwise change it: when it holds a comma
// or a line end, or begins with a blank or tab, or ends with a blank. A quoted value cannot hold a
// double quote, and an unquoted one cannot begin with one; such a value is mended, its double
// quotes becoming single ones. Lines end with CR LF.
//
// The file is written as an unnamed file in the output's directory and given its name only once
// it has been read back with the program's reader, so an import that fails or is killed leaves
// nothing behind. Where the file system has no unnamed files, a named temporary is used and
// removed again, by a signal handler too (SIGKILL then leaves it, as nothing can help there).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "could_not.hpp"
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

// The message names the output and, where nothing was written, says so.
class OutputError : public CouldNot {
 public:
  using CouldNot::CouldNot;
};

struct WriteResult {
  std::uint64_t entries = 0;
  std::uint64_t hidden = 0;              // entries no lookup can reach
  std::vector<Problem> hidden_examples;  // the first few of them
};

enum class TemporaryKind { kUnnamedIfPossible, kNamed };

class TemporaryFile;  // the file being written, beside its output

// A file written and read back aside, that gets its name only when it is put in place; dropped
// before that, it leaves nothing. Several of them go in place together, each after all were
// written (init's data directory).
class StagedFile {
 public:
  StagedFile(StagedFile&&) noexcept;
  StagedFile& operator=(StagedFile&&) noexcept;
  ~StagedFile();

  // Gives the file its name; throws OutputError (nothing of this file was written then).
  void put_in_place();
  const std::string& output() const;

 private:
  friend class DictionaryWriter;
  friend StagedFile stage_text_file(const std::string&, std::string_view, bool);
  explicit StagedFile(std::unique_ptr<TemporaryFile> file);
  std::unique_ptr<TemporaryFile> file_;
};

struct StagedDictionary {
  WriteResult written;
  StagedFile file;
};

class DictionaryWriter {
 public:
  // Starts the file for `output`. Without `replace` an existing `output` is never touched.
  DictionaryWriter(std::string output, bool replace,
                   TemporaryKind kind = TemporaryKind::kUnnamedIfPossible);
  ~DictionaryWriter();  // without a commit, nothing is left
  DictionaryWriter(const DictionaryWriter&) = delete;
  DictionaryWriter& operator=(const DictionaryWriter&) = delete;

  // One entry; both values must be representable.
  void add(std::string_view word, std::string_view meaning);

  // Writes the rest, reads the file back as the program would and gives it its name when every
  // field reads back as written and the check finds nothing wrong with its format.
  WriteResult commit();
  // The same without the naming: the file goes in place when the caller puts it there. The
  // writer takes no more entries afterwards.
  StagedDictionary stage();

  bool unnamed() const;  // for the tests: which kind of temporary is in use

 private:
  std::unique_ptr<TemporaryFile> file_;
};

// Any small file (a configuration, a help file) written the same safe way, without the check.
void write_text_file(const std::string& output, std::string_view bytes, bool replace);
StagedFile stage_text_file(const std::string& output, std::string_view bytes, bool replace);

// A whole file at once.
WriteResult write_dictionary_file(const std::string& output,
                                  const std::vector<DictionaryEntry>& entries, bool replace);

}  // namespace lexideck::tools
