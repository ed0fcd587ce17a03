// One import: a source read, its text made CP437, its entries sorted or merged if asked, and the
// dictionary file written and read back, with the report of everything that was changed.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import/cp437.hpp"
#include "tools/import/entry_store.hpp"
#include "tools/import/lost_letters_tally.hpp"
#include "tools/import/reversal.hpp"
#include "tools/import/shaping.hpp"
#include "tools/import/sources.hpp"
#include "tools/import/writer.hpp"

namespace lexideck::tools {

struct ImportOptions {
  std::string source;
  std::string output;
  SourceOptions read;
  OrderOptions order;
  ShapeOptions shape;  // with --sort --merge
  bool reverse = false;
  // init: the two language names; a TSV or CSV source's first row that names them is a header.
  std::vector<std::string> languages;
  bool force = false;
  // The code page to write (--code-page); nullptr: 437, or for the commands the one they choose.
  const charset::CodePage* page = nullptr;
  // Given on the command line rather than taken from the defaults.
  bool format_given = false;
  bool encoding_given = false;
  bool columns_given = false;
  bool shape_given = false;
};

// What happened to the entries between the source and the file.
struct ImportTally {
  std::uint64_t empty_words = 0, first_empty_word = 0;
  std::uint64_t mended = 0, truncated = 0;
  std::uint64_t written = 0;
  std::uint64_t words = 0, exact_words = 0;  // of the source, and those written as they are
  std::uint64_t exact_letter_words = 0;       // with every letter as it is (‐ as - allowed)
};

// What one import did: everything its report says, and the file, written and read back beside
// its output but not yet given its name.
struct ImportResult {
  int status = 0;     // the exit status; not 0: nothing was written, and `error` says why
  std::string error;  // the message, without the command's prefix
  bool read = false;  // the source was read through and its entries written: its report applies
  std::string from;   // what was read: the source, or a dictd database's two files
  std::uint64_t header_line = 0;  // a first row taken for init's header, or 0
  SourceNotes notes;
  Reversal reversal;
  ImportTally tally;
  EncodingCounts encoding;
  LostLetterTally lost;
  MergeCounts merged;
  ShapeCounts shaped;
  bool shaped_meanings = false;  // --sort --merge laid the meanings out as screens
  WriteResult written;
  std::optional<StagedFile> file;  // when the status is 0: to be put in place
};

// The import's work: reads the source, writes and checks the file aside. Prints nothing.
ImportResult run_import(const ImportOptions& options);

// The report of an import done: what was read and changed to `out`, warnings and the error to
// `err` (each prefixed with `who`); returns the exit status.
int report_import(const ImportOptions& options, const ImportResult& result, std::ostream& out,
                  std::ostream& err, std::string_view who);

// The whole command: the work, the file put in place, the report.
int import_dictionary(const ImportOptions& options, std::ostream& out, std::ostream& err,
                      std::string_view who = "lexideck-dict import");

}  // namespace lexideck::tools
