// The commands of lexideck-dict. Each takes its arguments (after the command name) and the
// streams to write to, and returns the exit status.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace lexideck::tools {

using Arguments = std::span<const std::string_view>;

// Exit statuses shared by the commands: 2 also when the command cannot run at all (no memory, a
// write error, a directory that is not there).
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

struct Command {
  std::string_view name;
  std::string_view summary;  // one line for the tool's --help
  std::string_view usage;    // the command's own --help text
  int (*run)(Arguments args, std::ostream& out, std::ostream& err);
  std::string_view doing;  // what it does, for a message that it could not be finished
};

// Every command, in the order the tool's --help lists them.
std::span<const Command> commands();

// The tool's entry: argv without the program name. A command given -C DIR (or --directory=DIR)
// runs in DIR; running out of memory or a failed write to `out` (see output.hpp) ends it with
// exit status 2 and a message on `err`.
int run_tool(Arguments args, std::ostream& out, std::ostream& err);

// "lexideck-dict 1.0" and a line end.
std::string_view version_text();

int run_dump(Arguments args, std::ostream& out, std::ostream& err);
int run_lookup(Arguments args, std::ostream& out, std::ostream& err);
int run_check(Arguments args, std::ostream& out, std::ostream& err);
int run_import(Arguments args, std::ostream& out, std::ostream& err);

// True when args hold -h or --help before any "--"; the command then prints its usage and exits 0.
bool wants_help(Arguments args);

}  // namespace lexideck::tools
