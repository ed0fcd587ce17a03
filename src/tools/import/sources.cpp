// The source formats, their names and the column option; reading a source by its format.
#include "tools/import/sources.hpp"

#include <charconv>

#include "tools/import/source_text.hpp"

namespace lexideck::tools {

std::optional<SourceFormat> format_from_name(std::string_view source) {
  if (source.ends_with(".tsv")) return SourceFormat::kTsv;
  if (source.ends_with(".csv")) return SourceFormat::kCsv;
  if (source.ends_with(".index") || source.ends_with(".dict") || source.ends_with(".dict.dz")) {
    return SourceFormat::kDictd;
  }
  return std::nullopt;
}

std::optional<SourceFormat> format_from_option(std::string_view option) {
  if (option == "tsv") return SourceFormat::kTsv;
  if (option == "csv") return SourceFormat::kCsv;
  if (option == "dictd") return SourceFormat::kDictd;
  return std::nullopt;
}

std::optional<Columns> parse_columns(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  auto number = [](std::string_view digits) -> std::optional<std::size_t> {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > 10000) {
      return std::nullopt;
    }
    return value;
  };
  const auto word = number(text.substr(0, comma));
  const auto meaning = number(text.substr(comma + 1));
  if (!word || !meaning) return std::nullopt;
  return Columns{*word, *meaning};
}

std::vector<SourceEntry> read_source(const std::string& source, SourceFormat format,
                                     Columns columns, SourceNotes& notes) {
  switch (format) {
    case SourceFormat::kTsv:
      return parse_tsv(read_whole_file(source), columns, notes);
    case SourceFormat::kCsv:
      return parse_csv(read_whole_file(source), source, columns, notes);
    case SourceFormat::kDictd:
      return read_dictd(source, notes);
  }
  return {};
}

}  // namespace lexideck::tools
