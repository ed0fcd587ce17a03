// The sources import reads: tab-separated values, CSV (RFC 4180), dictd databases and StarDict
// dictionaries. Each gives word and meaning pairs in UTF-8, one at a time in source order, so a
// source of any size is read in constant memory (dictd and StarDict indexes are held whole).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.hpp"
#include "could_not.hpp"

namespace lexideck::tools {

struct SourceEntry {
  std::string word;
  std::string meaning;
  // dictd: what the headword line says of the word (pronunciation, grammar tags); it goes in
  // front of the meaning, or after the word when the entry is turned around.
  std::string note;
  std::uint64_t line = 0;  // where the entry began in the source (its index line for dictd, its
                           // entry's number in the .idx or .syn for stardict)
};

using EntrySink = std::function<void(SourceEntry&)>;

// One row of a TSV or CSV source, split into its values.
struct SourceRow {
  std::vector<std::string> fields;
  std::uint64_t line = 0;  // the line the row began on
};

// The sink may take the row's values; the parser clears the row before it fills it again.
using RowSink = std::function<void(SourceRow&)>;

enum class SourceFormat { kTsv, kCsv, kDictd, kStardict };

// The format a source's name implies: .tsv, .csv, .index, .dict or .dict.dz; .ifo, .idx or .syn,
// and a .dict or .dict.dz with a StarDict .ifo beside it rather than a dictd .index.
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

// What the StarDict reader found and left out; stardict.hpp reports it.
struct StardictNotes {
  std::string book;  // the .ifo's bookname, through CP437 and back, so it is safe to print
  std::uint64_t headwords = 0;
  std::uint64_t synonyms = 0;              // .syn words written, each with its word's meaning
  std::uint64_t synonyms_turned = 0;       // left out when the entries are turned around
  std::uint64_t synonyms_without_text = 0;  // of headwords with no text
  std::uint64_t synonyms_of_themselves = 0;
  std::map<char, std::uint64_t> parts_left_out;  // data parts that are no text, by type
  std::uint64_t unpacked_bytes = 0;  // a .dict.dz without chunks, unpacked to a temporary file
};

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
  std::string index_file;  // dictd: the files read (stardict: the .ifo, .idx and .syn)
  std::string data_file;
  StardictNotes stardict;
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
  bool keep_pronunciation = false;  // keep pronunciations CP437 cannot write as they are
  bool reverse = false;  // the entries will be turned around (stardict leaves synonyms out)
  // The code page the text will be written in, for the pronunciations it can write unchanged
  // (nullptr: 437).
  const charset::CodePage* page = nullptr;
  // Leave out every pronunciation that is not plain ASCII, whatever keep_pronunciation says: the
  // count of a source's letters that chooses its page reads it so.
  bool ascii_pronunciations_only = false;
};

// Whether a pronunciation goes in as it is: the page writes it unchanged (or it is ASCII, when
// `options` asks for ASCII only).
bool pronunciation_fits(std::string_view utf8, const SourceOptions& options);

// Reads the source, handing each entry to `sink` as soon as it is read: the file named, or for
// dictd the .index and .dict(.dz) pair that the name stands for (either file or their stem), for
// stardict the .ifo with its .idx, .dict(.dz) and .syn.
void read_source(const std::string& source, const SourceOptions& options, SourceNotes& notes,
                 const EntrySink& sink);

// The files a source stands for (two for dictd, up to four for stardict), so the output can be
// told apart from them.
std::vector<std::string> source_files(const std::string& source, SourceFormat format);

}  // namespace lexideck::tools
