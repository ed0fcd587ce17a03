// lexideck-dict import: a dictionary file from TSV, CSV or a dictd database.
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "charset/cp437.hpp"
#include "charset/transliteration.hpp"
#include "fieldfile/file_names.hpp"
#include "failure.hpp"
#include "tools/commands.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/sources.hpp"
#include "tools/import/writer.hpp"
#include "tools/working_directory.hpp"

namespace lexideck::tools {
namespace {

constexpr std::size_t kListed = 8;  // characters named in the report, most frequent first

struct Options {
  std::optional<SourceFormat> format;
  std::optional<Columns> columns;
  bool sort = false;
  bool reverse = false;
  bool force = false;
  std::string source;
  std::string output;
};

bool file_exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

// Parses the arguments; returns an error text, empty when they are fine.
std::string parse_options(Arguments args, Options& options) {
  std::vector<std::string_view> files;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view value;
    auto take_value = [&](std::string_view name) -> bool {
      if (arg == name) {
        if (i + 1 >= args.size()) return false;
        value = args[++i];
        return true;
      }
      if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=') {
        value = arg.substr(name.size() + 1);
        return true;
      }
      return false;
    };
    if (arg == "--sort") {
      options.sort = true;
    } else if (arg == "--reverse") {
      options.reverse = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg.starts_with("--from")) {
      if (!take_value("--from")) return "--from needs tsv, csv or dictd";
      options.format = format_from_option(value);
      if (!options.format) return "--from takes tsv, csv or dictd, not '" + std::string(value) + "'";
    } else if (arg.starts_with("--columns")) {
      if (!take_value("--columns")) return "--columns needs W,M (for example 2,1)";
      options.columns = parse_columns(value);
      if (!options.columns) {
        return "--columns takes two column numbers from 1, as W,M, not '" + std::string(value) + "'";
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + std::string(arg) + "'";
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) return "SOURCE and OUTPUT are needed (see lexideck-dict import --help)";
  options.source = files[0];
  options.output = files[1];
  if (!options.format) options.format = format_from_name(options.source);
  if (!options.format && file_exists(options.source + ".index")) {
    options.format = SourceFormat::kDictd;
  }
  if (!options.format) {
    return "cannot tell the format of '" + options.source +
           "' from its name; say --from tsv, --from csv or --from dictd";
  }
  if (options.columns && *options.format == SourceFormat::kDictd) {
    return "--columns is for tsv and csv sources";
  }
  return {};
}

std::string spelled_as(char32_t character) {
  const char* spelling = charset::spelling_of(character);
  if (!spelling || !*spelling) return "dropped";
  return "as " + charset::cp437_to_utf8(spelling);
}

// "U+0133 (ĳ) as ij 1200, ...": the most frequent characters of a count table.
std::string listing(const std::map<char32_t, std::uint64_t>& counts, bool with_spelling) {
  std::vector<std::pair<char32_t, std::uint64_t>> sorted(counts.begin(), counts.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (std::size_t i = 0; i < sorted.size() && i < kListed; ++i) {
    if (i > 0) text += ", ";
    text += describe_character(sorted[i].first);
    if (with_spelling) {
      text += ' ';
      text += spelled_as(sorted[i].first);
    }
    text += ' ';
    text += std::to_string(sorted[i].second);
  }
  if (sorted.size() > kListed) text += ", ...";
  return text;
}

}  // namespace

int run_import(Arguments args, std::ostream& out, std::ostream& err) {
  Options options;
  if (const std::string problem = parse_options(args, options); !problem.empty()) {
    err << "lexideck-dict import: " << problem << '\n';
    return kExitUsage;
  }
  if (!options.force && file_exists(options.output)) {
    err << "lexideck-dict import: " << options.output << " exists; --force replaces it\n";
    return kExitFailed;
  }

  try {
    SourceNotes notes;
    std::vector<SourceEntry> source =
        read_source(options.source, *options.format, options.columns.value_or(Columns{}), notes);

    Cp437Encoder encoder;
    std::vector<DictionaryEntry> entries;
    entries.reserve(source.size());
    std::uint64_t empty_words = 0, first_empty_word = 0;
    std::uint64_t mended = 0, first_mended = 0, truncated = 0, first_truncated = 0;
    for (SourceEntry& s : source) {
      if (options.reverse) std::swap(s.word, s.meaning);
      DictionaryEntry e{encoder.encode(s.word), encoder.encode(s.meaning)};
      if (e.word.empty()) {
        if (empty_words++ == 0) first_empty_word = s.line;
        continue;
      }
      const Mending w = make_representable(e.word);
      const Mending m = make_representable(e.meaning);
      if (w.quotes || m.quotes) {
        if (mended++ == 0) first_mended = s.line;
      }
      if (w.truncated || m.truncated) {
        if (truncated++ == 0) first_truncated = s.line;
      }
      entries.push_back(std::move(e));
    }
    source.clear();
    source.shrink_to_fit();
    if (options.sort) {
      std::stable_sort(entries.begin(), entries.end(),
                       [](const DictionaryEntry& a, const DictionaryEntry& b) {
                         return a.word < b.word;
                       });
    }

    const std::string from =
        *options.format == SourceFormat::kDictd ? notes.index_file + " and " + notes.data_file
                                                : options.source;
    out << "read " << from << '\n';
    if (notes.short_rows > 0) {
      out << "  left out " << count_of(notes.short_rows, "row", "rows") << " without column "
          << std::max(options.columns.value_or(Columns{}).word,
                      options.columns.value_or(Columns{}).meaning)
          << " (the first on line " << notes.first_short_row << ")\n";
    }
    if (notes.database_entries > 0) {
      out << "  left out " << count_of(notes.database_entries, "entry", "entries")
          << " of information about the database\n";
    }
    if (notes.without_definition > 0) {
      out << "  left out " << count_of(notes.without_definition, "headword", "headwords")
          << " with no definition\n";
    }
    if (empty_words > 0) {
      out << "  left out " << count_of(empty_words, "entry", "entries")
          << " with an empty word (the first from line " << first_empty_word << ")\n";
    }
    const EncodingCounts& counts = encoder.counts();
    if (counts.spelled_total() > 0) {
      out << "  " << count_of(counts.spelled_total(), "character", "characters")
          << " the PC character set lacks written the nearest plain way: "
          << listing(counts.spelled, true) << '\n';
    }
    if (counts.replaced_total() - counts.malformed > 0) {
      out << "  " << count_of(counts.replaced_total() - counts.malformed, "character", "characters")
          << " with no PC equivalent written as '?': " << listing(counts.replaced, false) << '\n';
    }
    if (counts.malformed > 0) {
      out << "  " << count_of(counts.malformed, "byte", "bytes")
          << " that are not UTF-8 written as '?'\n";
    }
    if (mended > 0) {
      out << "  " << count_of(mended, "entry", "entries")
          << " holding a double quote the format cannot carry there, now a single quote (the "
             "first from line "
          << first_mended << ")\n";
    }
    if (truncated > 0) {
      out << "  " << count_of(truncated, "entry", "entries")
          << " cut to 32767 characters, the most a field holds (the first from line "
          << first_truncated << ")\n";
    }
    if (entries.empty()) {
      err << "lexideck-dict import: " << options.source << ": no entries to write\n";
      return kExitFailed;
    }

    const WriteResult written = write_dictionary_file(options.output, entries, options.force);
    out << "wrote " << options.output << ": " << count_of(written.entries, "entry", "entries")
        << (options.sort ? ", sorted" : "") << ", read back exactly\n";
    if (written.hidden > 0) {
      out << "  " << count_of(written.hidden, "entry", "entries")
          << " can never be shown, an earlier entry being found first; lexideck-dict check "
          << options.output << " lists them all:\n";
      for (const Problem& p : written.hidden_examples) {
        out << "  " << p.file << ':' << p.where->line << ':' << p.where->column << ": " << p.text
            << '\n';
      }
    }
    try {
      fieldfile::check_file_name(base_name_of(options.output));
    } catch (const Failure& failure) {
      out << "  note: ldeck.dat cannot name this file as it is (" << failure.message()
          << "); rename it\n";
    }
    return kExitOk;
  } catch (const SourceError& error) {
    err << "lexideck-dict import: " << error.what() << "; nothing was written\n";
  } catch (const OutputError& error) {
    err << "lexideck-dict import: " << error.what() << '\n';
  } catch (const std::bad_alloc&) {
    err << "lexideck-dict import: out of memory; nothing was written\n";
  }
  return kExitFailed;
}

}  // namespace lexideck::tools
