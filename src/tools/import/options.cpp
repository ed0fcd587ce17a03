// The options of import and init.
#include "tools/import/options.hpp"

#include "tools/code_page_option.hpp"

#include "fieldfile/file_names.hpp"

namespace lexideck::tools {
// Turns the command line into ImportOptions, then fixes the source's format. parse_import_options
// walks the arguments once, writing straight into the caller's options, so defaults set beforehand
// hold until an option overrides them, and an error returns at once with the earlier changes kept.
// settle_format runs later, once options.source is set, because the format may depend on that name
// and some options fit only certain formats. The *_given flags carry from the first to the second
// what was asked for explicitly.
std::string parse_import_options(Arguments args, ImportOptions& options,
                                 std::vector<std::string>& files) {
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" and an empty argument count as names, as does everything after "--".
    if (options_end || arg == "-" || arg.empty() || arg[0] != '-') {
      files.emplace_back(arg);
      continue;
    }
    // "--name" or "--name=VALUE"
    auto is = [&](std::string_view name) {
      // The character after the name must be '=', so --from=csv matches --from but --fromage does
      // not.
      return arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
    };
    std::string_view value;
    // "--name VALUE" or "--name=VALUE"
    auto take_value = [&](std::string_view name) -> bool {
      if (!is(name)) return false;
      if (arg != name) {
        value = arg.substr(name.size() + 1);
        return true;
      }
      // False here means the option came last with no value, which the callers report. Otherwise
      // ++i moves the outer loop past the value, so it is not read again as a file name. The value
      // is taken even if it starts with '-'.
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    if (arg == "--") {
      options_end = true;
    } else if (arg == "--sort") {
      options.order.sort = true;
    } else if (arg == "--merge") {
      options.order.merge = MergeStyle::kJoined;
    } else if (arg == "--merge=numbered") {
      options.order.merge = MergeStyle::kNumbered;
    } else if (is("--merge")) {
      // Only --merge=something gets here, since the two valid forms matched above; 8 is the length
      // of "--merge=".
      return "--merge takes no value or =numbered, not '" + std::string(arg.substr(8)) + "'";
    } else if (arg == "--case-entries") {
      options.order.cases.lower_case = true;
    } else if (arg == "--no-case-entries") {
      // Needed because init switches lower_case on before parsing; of the two opposite options,
      // the later one wins.
      options.order.cases.lower_case = false;
    } else if (arg == "--plain-letters") {
      options.order.cases.plain_letters = true;
    } else if (arg == "--whole-meanings") {
      options.shape.split = false;
      options.shape_given = true;
    } else if (arg == "--source-order") {
      options.shape.translations_first = false;
      options.shape_given = true;
    } else if (arg == "--no-label") {
      options.shape.label = false;
      options.shape_given = true;
    } else if (arg == "--reverse") {
      options.reverse = true;
    } else if (arg == "--force") {
      options.force = true;
    } else if (arg == "--header") {
      options.read.columns.header = true;
    } else if (arg == "--keep-pronunciation") {
      options.read.keep_pronunciation = true;
    } else if (is("--from")) {
      if (!take_value("--from")) return "--from needs tsv, csv, dictd or stardict";
      const auto format = format_from_option(value);
      if (!format) return "--from takes tsv, csv, dictd or stardict, not '" + std::string(value) + "'";
      options.read.format = *format;
      options.format_given = true;
    } else if (is("--code-page")) {
      if (!take_value("--code-page")) return "--code-page needs a page: " + known_code_page_list();
      std::string error;
      // Without this option the page stays as the caller set it, and init takes a null page as the
      // request to choose one itself.
      options.page = code_page_from_option(value, error);
      if (options.page == nullptr) return error;
    } else if (is("--encoding")) {
      if (!take_value("--encoding")) return "--encoding needs utf-8, latin-1, cp1252 or cp437";
      const auto encoding = encoding_from_option(value);
      if (!encoding) {
        return "--encoding takes utf-8, latin-1, cp1252 or cp437, not '" + std::string(value) + "'";
      }
      options.read.encoding = *encoding;
      options.encoding_given = true;
    } else if (is("--columns")) {
      if (!take_value("--columns")) return "--columns needs W,M (for example 2,1)";
      const auto columns = parse_columns(value);
      if (!columns) {
        return "--columns takes two columns, as numbers from 1 or names in the header: W,M, not '" +
               std::string(value) + "'";
      }
      // The assignment below replaces the whole columns value, header flag included, so an earlier
      // --header is saved first. Columns given by name switch the flag on too, as they are looked
      // up in the header.
      const bool header = options.read.columns.header;
      options.read.columns = *columns;
      options.read.columns.header = header || columns->named();
      options.columns_given = true;
    } else {
      return "unknown option '" + std::string(arg) + "'";
    }
  }
  return {};
}

std::string settle_format(ImportOptions& options) {
  if (!options.format_given) {
    if (const auto format = format_from_name(options.source)) {
      options.read.format = *format;
    } else if (fieldfile::path_kind(options.source + ".index") == fieldfile::PathKind::kFile) {
      options.read.format = SourceFormat::kDictd;
    } else if (fieldfile::path_kind(options.source + ".ifo") == fieldfile::PathKind::kFile) {
      options.read.format = SourceFormat::kStardict;
    } else {
      return "cannot tell the format of '" + options.source +
             "' from its name; say --from tsv, --from csv, --from dictd or --from stardict";
    }
  }
  // These checks also run for a format given with --from, so a misfitting option is refused rather
  // than ignored.
  if (options.read.format == SourceFormat::kDictd || options.read.format == SourceFormat::kStardict) {
    if (options.columns_given || options.read.columns.header) {
      return "--columns and --header are for tsv and csv sources";
    }
    if (options.encoding_given) {
      return "--encoding is for tsv and csv sources (dictd and stardict are UTF-8)";
    }
  } else if (options.read.keep_pronunciation) {
    return "--keep-pronunciation is for dictd and stardict sources";
  }
  return {};
}

}  // namespace lexideck::tools
