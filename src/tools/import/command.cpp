// lexideck-dict import: its options.
#include <ostream>
#include <string>
#include <vector>

#include "datafiles/data_files.hpp"
#include "fieldfile/file_names.hpp"
#include "tools/code_page_option.hpp"
#include "tools/commands.hpp"
#include "tools/import/import.hpp"
#include "tools/import/options.hpp"
#include "tools/import/page_choice.hpp"

namespace lexideck::tools {

// Turns the command line into settled ImportOptions, then hands them to import_dictionary, whose
// result becomes the exit status. Option and format problems end with kExitUsage before the code
// page is considered; a source that cannot be weighed, or a page conflict, ends with kExitFailed.
// The page comes from the options, from the configuration file beside the output, or from a tally
// of the source's characters, in that order of precedence except where the configured page would
// cost more characters than the best one.
int run_import(Arguments args, std::ostream& out, std::ostream& err) {
  ImportOptions options;
  std::vector<std::string> files;
  if (const std::string problem = parse_import_options(args, options, files); !problem.empty()) {
    err << "lexideck-dict import: " << problem << '\n';
    return kExitUsage;
  }
  if (files.size() != 2) {
    err << "lexideck-dict import: SOURCE and OUTPUT are needed (see lexideck-dict import --help)\n";
    return kExitUsage;
  }
  if (options.order.cases.any() && !options.order.sort) {
    err << "lexideck-dict import: --case-entries and --plain-letters need --sort: an added "
           "entry must come before the longer words that begin with it\n";
    return kExitUsage;
  }
  if (options.shape_given && (!options.order.sort || options.order.merge == MergeStyle::kNone)) {
    err << "lexideck-dict import: --whole-meanings, --source-order and --no-label are for --sort "
           "--merge, which lay the meanings out for the screen\n";
    return kExitUsage;
  }
  options.source = files[0];
  options.output = files[1];
  if (const std::string problem = settle_format(options); !problem.empty()) {
    err << "lexideck-dict import: " << problem << '\n';
    return kExitUsage;
  }
  // The page: the one asked for, else the one that holds the source's letters best; a set beside
  // the output that names another page is not written into unless asked.
  const std::string::size_type slash = options.output.rfind('/');
  // Keeps the slash, so "out/words" gives the configuration file in "out/" and "/words" the one in
  // "/"; an output without a slash gives a bare name, looked up in the current directory.
  const std::string set_file =
      (slash == std::string::npos ? std::string() : options.output.substr(0, slash + 1)) +
      std::string(datafiles::kConfigurationFile);
  const auto set_field = code_page_field_of(set_file);
  // Without a page field the default page applies; a field whose page is null stays null here,
  // which the messages below report as a page the program does not know.
  const charset::CodePage* set_page =
      !set_field ? &charset::default_code_page() : set_field->page;
  const bool set_there = fieldfile::path_kind(set_file) == fieldfile::PathKind::kFile;
  if (options.page == nullptr && fieldfile::path_kind(options.source) == fieldfile::PathKind::kOther) {
    // A FIFO or a device gives its bytes once: weighing them first would leave nothing to import.
    options.page = set_there && set_page != nullptr ? set_page : &charset::default_code_page();
    out << "writing in code page " << options.page->number()
        << " (a source that can be read only once is not weighed first; --code-page N chooses)\n";
  } else if (options.page == nullptr) {
    try {
      CharacterTally tally;
      tally.add_source(options);
      const PageChoice choice = choose_code_page(tally);
      if (choice.refused()) {
        err << "lexideck-dict import: " << options.source << ": " << refusal_text(choice)
            << "; nothing was written\n";
        return kExitFailed;
      }
      // A character spelled plainly weighs as much as one replaced by '?'.
      const auto cost = [](const PageChoice& c) { return c.spelled + c.replaced; };
      // The configured page need not be the best, only no worse: at a cost of 5 against 5 it
      // passes, at 5 against 3 the import stops.
      if (set_there && set_page != choice.page &&
          (set_page == nullptr || cost(weigh_code_page(tally, *set_page)) > cost(choice))) {
        err << "lexideck-dict import: the source's letters need " << describe_choice(choice)
            << ", but " << set_file << " names "
            << (set_page ? "code page " + std::to_string(set_page->number())
                         : std::string("no page the program knows"))
            << "; --code-page N imports in page N all the same; nothing was written\n";
        return kExitFailed;
      }
      // A configured page that got this far costs no more than the choice, so it wins a tie and
      // the output agrees with its set.
      options.page = set_there && set_page != nullptr ? set_page : choice.page;
      // Weighed again because the page in use may not be the one in `choice`.
      out << "writing in " << describe_choice(weigh_code_page(tally, *options.page)) << '\n';
    } catch (const SourceError& error) {
      err << "lexideck-dict import: " << error.what() << "; nothing was written\n";
      return kExitFailed;
    }
  } else if (set_there && set_page != options.page) {
    // An explicitly requested page is kept despite the mismatch; this only warns, and the import
    // goes on.
    out << "warning: " << set_file << " names "
        << (set_page ? "code page " + std::to_string(set_page->number())
                     : std::string("no page the program knows"))
        << ", not " << options.page->number() << ", the page this file is written in\n";
  }
  return import_dictionary(options, out, err);
}

}  // namespace lexideck::tools
