// Where check, lookup and dump read when no -C is given. They read the current directory, as
// the program does; but started anywhere else they would miss the data directory init fills by
// default, the user's own ($XDG_DATA_HOME/lexideck, where lexideck --desktop looks). So when the
// current directory holds neither ldeck.dat nor the file asked for, and the user's data
// directory holds both, they read that one instead and say so.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "tools/commands.hpp"

namespace lexideck::tools {

// The directory `command` (given `args`, without -C) runs in in place of the current one, after
// a line on `err` that names it; nothing when it runs here.
std::optional<std::string> user_data_directory_instead(std::string_view command, Arguments args,
                                                       std::ostream& err);

}  // namespace lexideck::tools
