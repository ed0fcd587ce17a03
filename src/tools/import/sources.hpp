// The sources import reads: tab-separated values, CSV (RFC 4180) and dictd databases. Each gives
// word and meaning pairs in UTF-8, in source order.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexideck::tools {

struct SourceEntry {
  std::string word;
  std::string meaning;
  std::uint64_t line = 0;  // where the entry began in the source (its index line for dictd)
};

enum class SourceFormat { kTsv, kCsv, kDictd };

// The format a source's name implies: .tsv, .csv, .index, .dict or .dict.dz.
std::optional<SourceFormat> format_from_name(std::string_view source);
std::optional<SourceFormat> format_from_option(std::string_view option);

// Columns counted from 1.
struct Columns {
  std::size_t word = 1;
  std::size_t meaning = 2;
};
// "W,M", each a whole number from 1; nullopt when it is not.
std::optional<Columns> parse_columns(std::string_view text);

// What a reader left out, for the report.
struct SourceNotes {
  std::uint64_t blank_lines = 0;
  std::uint64_t short_rows = 0;  // rows without the word or the meaning column
  std::uint64_t first_short_row = 0;
  std::uint64_t database_entries = 0;    // dictd: the database's own information entries
  std::uint64_t without_definition = 0;  // dictd: headwords whose text holds no definition
  std::string index_file;                // dictd: the files read
  std::string data_file;
};

// A source that cannot be read as its format says: the message names the file and the place.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parsers of text already in memory; `name` is used in messages. Tab-separated values have no
// quoting: a row is one line (LF or CR LF), its values split at every tab.
std::vector<SourceEntry> parse_tsv(std::string_view data, Columns columns, SourceNotes& notes);
std::vector<SourceEntry> parse_csv(std::string_view data, std::string_view name, Columns columns,
                                   SourceNotes& notes);

// A dictd definition as word and meaning. FreeDict and dictfmt put the headword (with its
// pronunciation between slashes) on the definition's first line; that line gives the word when it
// is the index's headword, spelled as written. The rest of the text, folded into one line, is the
// meaning. Without such a line the index's headword is the word and the whole text the meaning.
SourceEntry fold_dictd_definition(std::string_view headword, std::string_view definition);

// Reads whole files: the file named, or for dictd the .index and .dict(.dz) pair that the name
// stands for (either file or their common stem).
std::vector<SourceEntry> read_source(const std::string& source, SourceFormat format,
                                     Columns columns, SourceNotes& notes);

}  // namespace lexideck::tools
