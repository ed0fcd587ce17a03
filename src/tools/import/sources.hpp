// The sources import reads: tab-separated values, CSV (RFC 4180) and dictd databases. Each gives
// word and meaning pairs in UTF-8, one at a time in source order, so a source of any size is
// read in constant memory.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "could_not.hpp"

namespace lexideck::tools {

struct SourceEntry {
  std::string word;
  std::string meaning;
  // dictd: what the headword line says of the word (pronunciation, grammar tags); it goes in
  // front of the meaning, or after the word when the entry is turned around.
  std::string note;
  std::uint64_t line = 0;  // where the entry began in the source (its index line for dictd)
};

using EntrySink = std::function<void(SourceEntry&)>;

// One row of a TSV or CSV source, split into its values.
struct SourceRow {
  std::vector<std::string> fields;
  std::uint64_t line = 0;  // the line the row began on
};

// The sink may take the row's values; the parser clears the row before it fills it again.
using RowSink = std::function<void(SourceRow&)>;

enum class SourceFormat { kTsv, kCsv, kDictd };

// The format a source's name implies: .tsv, .csv, .index, .dict or .dict.dz.
std::optional<SourceFormat> format_from_name(std::string_view source);
std::optional<SourceFormat> format_from_option(std::string_view option);

// How a TSV or CSV source's bytes are written. dictd databases are UTF-8.
enum class SourceEncoding { kUtf8, kLatin1, kCp1252, kCp437 };
std::optional<SourceEncoding> encoding_from_option(std::string_view option);

// One of the two columns: counted from 1, or named in the header row.
struct ColumnChoice {
  std::size_t number = 0;  // 0 when named
  std::string name;
};

struct ColumnLayout {
  ColumnChoice word{1, {}};
  ColumnChoice meaning{2, {}};
  bool header = false;  // the first row names the columns and is not an entry

  bool named() const { return word.number == 0 || meaning.number == 0; }
};

// "W,M": each a column number from 1 or a column's name in the header; nullopt when it is not.
std::optional<ColumnLayout> parse_columns(std::string_view text);

// What a reader left out or changed, for the report.
struct SourceNotes {
  std::uint64_t blank_lines = 0;
  std::uint64_t short_rows = 0;  // rows without the word or the meaning column
  std::uint64_t first_short_row = 0;
  std::size_t columns_needed = 2;
  std::uint64_t database_entries = 0;    // dictd: the database's own information entries
  std::uint64_t without_definition = 0;  // dictd: headwords whose text holds no definition
  std::uint64_t without_headword_line = 0;  // dictd: the index key stands for the word
  std::uint64_t pronunciations_left_out = 0;
  std::string index_file;  // dictd: the files read
  std::string data_file;
};

// A source that cannot be read as its format says: the message names the file and the place.
class SourceError : public CouldNot {
 public:
  using CouldNot::CouldNot;
};

struct SourceOptions {
  SourceFormat format = SourceFormat::kTsv;
  SourceEncoding encoding = SourceEncoding::kUtf8;
  ColumnLayout columns;
  bool keep_pronunciation = false;  // dictd: keep pronunciations CP437 cannot write as they are
};

// Reads the source, handing each entry to `sink` as soon as it is read: the file named, or for
// dictd the .index and .dict(.dz) pair that the name stands for (either file or their stem).
void read_source(const std::string& source, const SourceOptions& options, SourceNotes& notes,
                 const EntrySink& sink);

// The files a source stands for (two for dictd), so the output can be told apart from them.
std::vector<std::string> source_files(const std::string& source, SourceFormat format);

}  // namespace lexideck::tools
