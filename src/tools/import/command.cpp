// lexideck-dict import: its options.
#include <ostream>
#include <string>
#include <vector>

#include "tools/commands.hpp"
#include "tools/import/import.hpp"
#include "tools/import/options.hpp"

namespace lexideck::tools {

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
  return import_dictionary(options, out, err);
}

}  // namespace lexideck::tools
