// The source formats and encodings by name; reading a source by its format.
#include "tools/import/sources.hpp"

#include <algorithm>

#include "tools/import/columns.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/csv.hpp"
#include "tools/import/dictd.hpp"
#include "tools/import/stardict.hpp"
#include "tools/import/text_input.hpp"
#include "tools/import/tsv.hpp"

namespace lexideck::tools {

bool pronunciation_fits(std::string_view utf8, const SourceOptions& options) {
  if (options.ascii_pronunciations_only) {
    // A char may be signed, so a byte such as 0xC3 could compare as negative and pass for ASCII;
    // the cast makes it 195, which fails. An empty pronunciation passes.
    return std::all_of(utf8.begin(), utf8.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  }
  return unchanged_in_page(options.page != nullptr ? *options.page : charset::default_code_page(),
                           utf8);
}

// Endings are compared with case, so "words.TSV" matches neither of the first two tests.
std::optional<SourceFormat> format_from_name(std::string_view source) {
  if (source.ends_with(".tsv")) return SourceFormat::kTsv;
  if (source.ends_with(".csv")) return SourceFormat::kCsv;
  // Asked before the dictd endings because both formats use .dict and .dict.dz: further down, a
  // StarDict "x.dict" would be taken for dictd.
  if (names_stardict(source)) return SourceFormat::kStardict;
  if (source.ends_with(".index") || source.ends_with(".dict") || source.ends_with(".dict.dz")) {
    return SourceFormat::kDictd;
  }
  return std::nullopt;
}

std::optional<SourceFormat> format_from_option(std::string_view option) {
  if (option == "tsv") return SourceFormat::kTsv;
  if (option == "csv") return SourceFormat::kCsv;
  if (option == "dictd") return SourceFormat::kDictd;
  if (option == "stardict") return SourceFormat::kStardict;
  return std::nullopt;
}

// Spellings must match exactly: "latin1" gives kLatin1, while "Latin1" gives nullopt.
std::optional<SourceEncoding> encoding_from_option(std::string_view option) {
  if (option == "utf-8" || option == "utf8") return SourceEncoding::kUtf8;
  if (option == "latin-1" || option == "latin1" || option == "iso-8859-1") {
    return SourceEncoding::kLatin1;
  }
  if (option == "cp1252" || option == "windows-1252") return SourceEncoding::kCp1252;
  if (option == "cp437") return SourceEncoding::kCp437;
  return std::nullopt;
}

void read_source(const std::string& source, const SourceOptions& options, SourceNotes& notes,
                 const EntrySink& sink) {
  if (options.format == SourceFormat::kDictd) {
    read_dictd(source, options, notes, sink);
    return;
  }
  if (options.format == SourceFormat::kStardict) {
    read_stardict(source, options, notes, sink);
    return;
  }
  // For TSV and CSV, each row goes from the parser through `rows` to the picker, which holds the
  // column choice and the sink. Both are declared before the parser is made, so they outlive it.
  RowPicker picker(options.columns, source, notes, sink);
  const RowSink rows = [&](SourceRow& row) { picker.take(row); };
  // Takes either parser as a temporary, which lives until this call returns. The order matters:
  // finish() comes only after all the text has been fed, and the blank lines are read last, then
  // added to what `notes` already counts.
  auto read_with = [&](auto&& parser) {
    read_text_source(source, options.encoding, [&](std::string_view text) { parser.feed(text); });
    parser.finish();
    notes.blank_lines += parser.blank_lines();
  };
  if (options.format == SourceFormat::kTsv) {
    read_with(TsvParser(rows));
  } else {
    read_with(CsvParser(source, rows));
  }
}

std::vector<std::string> source_files(const std::string& source, SourceFormat format) {
  if (format == SourceFormat::kStardict) {
    const StardictFiles files = find_stardict_files(source);
    std::vector<std::string> names = {files.ifo, files.index, files.text};
    // The .syn is optional, so a StarDict source gives three or four names; an empty one is never
    // listed.
    if (!files.synonyms.empty()) names.push_back(files.synonyms);
    return names;
  }
  // TSV and CSV sources are a single file, the one named.
  if (format != SourceFormat::kDictd) return {source};
  const DictdFiles files = find_dictd_files(source);
  return {files.index, files.data};
}

}  // namespace lexideck::tools
