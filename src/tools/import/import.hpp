// One import: a source read, its text made CP437, its entries sorted or merged if asked, and the
// dictionary file written and read back, with the report of everything that was changed.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "tools/import/entry_store.hpp"
#include "tools/import/shaping.hpp"
#include "tools/import/sources.hpp"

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

// Writes the report to `out` and errors to `err` (each prefixed with `who`); returns the exit
// status (0 when the output was written).
int import_dictionary(const ImportOptions& options, std::ostream& out, std::ostream& err,
                      std::string_view who = "lexideck-dict import");

}  // namespace lexideck::tools
