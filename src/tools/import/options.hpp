// The options import and init share: how to read the source and how to order its entries.
#pragma once

#include <string>
#include <vector>

#include "tools/commands.hpp"
#include "tools/import/import.hpp"

namespace lexideck::tools {

// Reads the options into `options` and the other arguments into `files`; returns an error text,
// empty when the arguments are fine. `--` ends the options.
std::string parse_import_options(Arguments args, ImportOptions& options,
                                 std::vector<std::string>& files);

// The source's format, from --from or its name; an error text when it cannot be told or an
// option does not fit the format.
std::string settle_format(ImportOptions& options);

}  // namespace lexideck::tools
