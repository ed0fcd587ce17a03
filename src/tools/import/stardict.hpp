// StarDict dictionaries: an .ifo of key=value lines describing the book; an .idx of headwords
// (NUL-terminated UTF-8, each with the big-endian offset and size of its data in the .dict);
// the .dict text, plain or dictzip compressed (.dict.dz); and optionally a .syn of further words
// (each with the number of its headword in the .idx). An entry's data is a row of typed parts,
// their types given once by the .ifo's sametypesequence or else by a byte before each part.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import/dict_text.hpp"
#include "tools/import/sources.hpp"

namespace lexideck::tools {

struct StardictInfo {
  std::string version;
  std::string book;  // bookname, as written
  std::uint64_t word_count = 0;
  std::uint64_t index_size = 0;  // idxfilesize: of the .idx, unpacked
  std::optional<std::uint64_t> synonym_count;
  unsigned offset_bits = 32;  // idxoffsetbits: of each .idx offset
  std::string types;          // sametypesequence; empty when each part names its type
};

// The .ifo's text; throws SourceError naming `name` and the line at fault.
StardictInfo parse_ifo(std::string_view text, const std::string& name);

// True for the names of a StarDict dictionary's files: .ifo, .idx, .idx.gz, .syn, and .dict or
// .dict.dz with an .ifo beside it and no dictd .index.
bool names_stardict(std::string_view source);

struct StardictFiles {
  std::string ifo, index, text;
  std::string synonyms;  // empty when there is no .syn
};
// The files a source stands for, each named from the stem of the name given (never from what
// the .ifo says): the .ifo, the .idx (or .idx.gz), the .dict.dz (or .dict), the .syn if any.
StardictFiles find_stardict_files(const std::string& source);

struct DataPart {
  char type;
  std::string_view data;
};
// The parts of one entry's data, by `types` (sametypesequence) or by the type byte before each;
// the fault (with the part and byte) when the data are not whole parts, else empty.
std::string split_parts(std::string_view data, std::string_view types, std::vector<DataPart>& parts);

// A dictionary's contents, however its files were found and read.
struct StardictSource {
  StardictInfo info;
  std::string_view index, synonyms;
  std::string index_name, synonyms_name, text_name;
  // The text, asked for once the index is read; `needed` is where its last entry's data end.
  std::function<std::unique_ptr<DictText>(std::uint64_t needed)> open_text;
};

// Hands each entry to `sink`, headwords and synonyms in the order of the .idx and .syn merged.
void read_stardict_source(const StardictSource& source, const SourceOptions& options,
                          SourceNotes& notes, const EntrySink& sink);

void read_stardict(const std::string& source, const SourceOptions& options, SourceNotes& notes,
                   const EntrySink& sink);

// The lines of import's report on what a StarDict source held and what was left out.
void report_stardict(std::ostream& out, const SourceNotes& notes);

}  // namespace lexideck::tools
