// The command table of lexideck-dict and its top-level usage.
#include <array>
#include <ostream>

#include "tools/commands.hpp"
#include "tools/import/usage.hpp"

namespace lexideck::tools {
namespace {

constexpr std::string_view kDumpUsage =
    "usage: lexideck-dict dump [--bytes] FILE\n"
    "\n"
    "Reads FILE field after field, exactly as Lexideck reads its data files, and prints\n"
    "one line per field: the value in double quotes, with \\\" for a quote, \\\\ for a\n"
    "backslash and \\xHH for control bytes. Bytes 128 to 255 show as their PC (CP437)\n"
    "characters, or as \\xHH with --bytes. The last line names the failure that ended the\n"
    "reading; a complete file ends with \"error 62: Input past end of file\".\n"
    "\n"
    "Exit status: 0 when the reading ran to the end of the data, 1 for any other\n"
    "failure, 2 for bad usage.\n";

constexpr std::string_view kLookupUsage =
    "usage: lexideck-dict lookup FILE WORD\n"
    "\n"
    "Looks WORD up in the dictionary FILE as Lexideck does: reads word and meaning\n"
    "pairs from the start and prints the meaning of the first entry whose word begins\n"
    "with WORD (case-sensitive).\n"
    "\n"
    "Exit status: 0 when found, 1 (\"Word not found\") when the entries run out or the\n"
    "reading fails, 2 when FILE cannot be opened or for bad usage.\n";

constexpr std::string_view kCheckUsage =
    "usage: lexideck-dict check [--all] [DIR | FILE]\n"
    "\n"
    "Checks the data files of DIR (default: the current directory) exactly as Lexideck\n"
    "opens and reads them: ldeck.dat, the two dictionaries it names and ldeck1.hlp.\n"
    "Given a FILE, checks that one file: ldeck.dat (with everything it names),\n"
    "ldeck1.hlp, or any other name as a dictionary.\n"
    "\n"
    "Each problem is reported as FILE:LINE:COLUMN: text. Found are: files that cannot\n"
    "be opened and names that match only ignoring case; a configuration with fewer\n"
    "than four fields; line feeds without carriage returns, which join lines into one\n"
    "field; fields over 32767 characters; empty words and empty lines; lines split by\n"
    "an unquoted comma; a last word without a meaning; entries no lookup can reach\n"
    "because an earlier entry begins with their first 29 characters; a help file with\n"
    "other than 22 lines, or lines over 80 columns.\n"
    "\n"
    "At most 20 problems of each kind are shown per file; --all shows every one.\n"
    "\n"
    "Exit status: 0 when no problem is found, 1 when there are problems, 2 when the\n"
    "check cannot run (no such DIR, bad usage).\n";

constexpr std::array kCommands{
    Command{"dump", "print every field of a data file as Lexideck reads it", kDumpUsage, run_dump},
    Command{"lookup", "look a word up in a dictionary file", kLookupUsage, run_lookup},
    Command{"check", "find the traps in a directory's data files", kCheckUsage, run_check},
    Command{"import", "write a dictionary file from TSV, CSV or dictd", kImportUsage, run_import},
    Command{"init", "make a data directory from one or two sources", kInitUsage, run_init},
};

void print_tool_usage(std::ostream& stream) {
  stream << "usage: lexideck-dict COMMAND [ARGUMENTS]\n\nCommands:\n";
  for (const auto& command : kCommands) {
    stream << "  " << command.name;
    for (std::size_t i = command.name.size(); i < 10; ++i) stream << ' ';
    stream << command.summary << '\n';
  }
  stream << "\n'lexideck-dict COMMAND --help' tells more of each.\n";
}

}  // namespace

std::span<const Command> commands() { return kCommands; }

bool wants_help(Arguments args) {
  for (auto arg : args) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

int run_tool(Arguments args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    print_tool_usage(err);
    return kExitUsage;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    print_tool_usage(out);
    return kExitOk;
  }
  for (const auto& command : kCommands) {
    if (args[0] != command.name) continue;
    const Arguments rest = args.subspan(1);
    if (wants_help(rest)) {
      out << command.usage;
      return kExitOk;
    }
    return command.run(rest, out, err);
  }
  err << "lexideck-dict: unknown command '" << args[0] << "'\n";
  print_tool_usage(err);
  return kExitUsage;
}

}  // namespace lexideck::tools
