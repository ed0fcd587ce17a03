// The command table of lexideck-dict and its top-level usage.
#include <array>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "tools/commands.hpp"
#include "tools/import/usage.hpp"
#include "tools/output.hpp"
#include "tools/reading_directory.hpp"
#include "tools/working_directory.hpp"

namespace lexideck::tools {
namespace {

// Holds the help texts and the table of commands, and carries a command line from its arguments to
// an exit status. run_tool reads the options before the command name, finds the command in
// kCommands, answers a request for help, and takes the directory options out of the remaining
// arguments. run_command then enters the directory, if there is one, and calls the command's
// function, turning failed writes and lack of memory into exit status 2. The directory string is
// shared by both rounds of option reading, so a later -C replaces an earlier one.
constexpr std::string_view kDumpUsage =
    "usage: lexideck-dict dump [-C DIR] [--bytes] [--code-page N] [--] FILE\n"
    "\n"
    "Reads FILE field after field, exactly as Lexideck reads its data files, and prints\n"
    "one line per field: the value in double quotes, with \\\" for a quote, \\\\ for a\n"
    "backslash and \\xHH for control bytes. Bytes 128 to 255 show as the characters of\n"
    "the set's code page (the one ldeck.dat in the current directory names, 437 when\n"
    "it names none; --code-page N: page N), or as \\xHH with --bytes. The last line\n"
    "names the failure that ended the reading; a complete file ends with \"error 62:\n"
    "Input past end of file\". Any other failure is also told on standard error, with\n"
    "the file and the place.\n"
    "\n"
    "Without -C, where the current directory has neither ldeck.dat nor FILE, FILE is\n"
    "read from your data directory ($XDG_DATA_HOME/lexideck, where init writes) when\n"
    "it is there; standard error says so.\n"
    "\n"
    "Exit status: 0 when the reading ran to the end of the data; 1 when FILE cannot be\n"
    "opened or another failure stopped the reading; 2 for bad usage, a write error or\n"
    "too little memory.\n";

constexpr std::string_view kLookupUsage =
    "usage: lexideck-dict lookup [-C DIR] [--all] [--code-page N] [--] FILE WORD\n"
    "       lexideck-dict lookup [-C DIR] [--all] [--code-page N] [--] 1|2 WORD\n"
    "\n"
    "Looks WORD up as Lexideck does: reads word and meaning pairs from the start of the\n"
    "dictionary and prints the meaning of the first entry whose word begins with WORD\n"
    "(letter case counts). With 1 or 2 in place of FILE, the dictionary is the one\n"
    "ldeck.dat names for that direction (first language to second, or back), read\n"
    "from the current directory or DIR as the program reads it; a file named 1 or 2 is\n"
    "given as ./1. WORD is taken as UTF-8 and converted to the set's code page as\n"
    "import converts text (c\u0153ur looks up coeur), and the meaning is printed\n"
    "through it: the page ldeck.dat in the current directory (or DIR) names in its\n"
    "fifth field, 437 when it names none.\n"
    "\n"
    "Without -C, where the current directory has neither ldeck.dat nor FILE, your\n"
    "data directory ($XDG_DATA_HOME/lexideck, where init writes) is read when it has\n"
    "them; standard error says so.\n"
    "\n"
    "  --all  list every entry whose word begins with WORD, in file order, one per\n"
    "         line: the word, a tab, the meaning\n"
    "  --code-page N  read FILE in code page N, whatever ldeck.dat says\n"
    "  --     ends the options, so that WORD may begin with '-'\n"
    "\n"
    "Exit status: 0 when found; 1 (\"Word not found\") when the entries run out or the\n"
    "reading fails first; 2 when the dictionary or ldeck.dat cannot be read, for bad\n"
    "usage, a write error or too little memory.\n";

// The limits quoted here (20, 29, 32767) are plain text and do not follow the code; 32767 is also
// spelled out in problem_kind_label.
constexpr std::string_view kCheckUsage =
    "usage: lexideck-dict check [-C DIR] [--all] [--strict] [--code-page N] [--]\n"
    "                           [DIR | FILE]\n"
    "\n"
    "Checks the data files of DIR (default: the current directory) exactly as Lexideck\n"
    "opens and reads them: ldeck.dat, the two dictionaries it names and ldeck1.hlp.\n"
    "Given a FILE, checks that one file: ldeck.dat (with everything it names),\n"
    "ldeck1.hlp, or any other name as a dictionary.\n"
    "\n"
    "Without -C, DIR or FILE, where the current directory has no ldeck.dat, your data\n"
    "directory ($XDG_DATA_HOME/lexideck, where init writes) is checked when it has\n"
    "one; standard error says so.\n"
    "\n"
    "Each finding is reported as FILE:LINE:COLUMN: text. Problems break the reading of\n"
    "the data: files that cannot be opened or read, a configuration with fewer than\n"
    "four fields or a fifth that names no code page the program knows, line feeds\n"
    "without carriage returns (which join lines into one field), fields over 32767\n"
    "characters, empty lines and lines split by an unquoted comma (which shift every\n"
    "later field), a help file too short for its two pages or with a quoted line that\n"
    "runs on, words and meanings mostly '?' in place of letters the set's code page\n"
    "lacks. Warnings (\"warning:\") name what the program\n"
    "reads but can never show or find: names that match only ignoring case, empty\n"
    "words, a last word without a meaning, entries no lookup reaches (an earlier word\n"
    "begins with what can be typed of theirs: 29 characters, up to an Esc or Enter),\n"
    "files that look like UTF-8, meanings too long for the result screen, language\n"
    "names that make a menu line run over, help lines never shown or over 80 columns.\n"
    "\n"
    "  --all     show every finding; at most 20 of each kind per file otherwise\n"
    "  --strict  fail on warnings too\n"
    "  --code-page N\n"
    "            read a FILE checked on its own in code page N (by default the page\n"
    "            ldeck.dat beside it names, 437 when it names none)\n"
    "\n"
    "Exit status: 0 when no problem is found (warnings allowed, unless --strict); 1\n"
    "when there are problems (or warnings, with --strict); 2 when the check cannot\n"
    "run (no such DIR or FILE, bad usage), a write error or too little memory.\n";

// The order is that of the tool's help. The last string of each entry completes a sentence in
// run_command, as in "out of memory: reading the file could not be finished", so it must read well
// there.
constexpr std::array kCommands{
    Command{"dump", "print every field of a data file as Lexideck reads it", kDumpUsage, run_dump,
            "reading the file"},
    Command{"lookup", "look a word up in a dictionary file", kLookupUsage, run_lookup,
            "looking the word up"},
    Command{"check", "find the traps in a directory's data files", kCheckUsage, run_check,
            "checking the data files"},
    Command{"import", "write a dictionary file from TSV, CSV or dictd", kImportUsage, run_import,
            "importing"},
    Command{"init", "make a data directory from one or two sources", kInitUsage, run_init,
            "making the data directory"},
};

void print_tool_usage(std::ostream& stream) {
  stream << "usage: lexideck-dict [-C DIR] COMMAND [ARGUMENTS]\n"
            "       lexideck-dict --version | --help\n\nCommands:\n";
  for (const auto& command : kCommands) {
    stream << "  " << command.name;
    // Pads names to ten columns: "dump" gets six spaces. A name of ten letters or more would get
    // none and run into its summary.
    for (std::size_t i = command.name.size(); i < 10; ++i) stream << ' ';
    stream << command.summary << '\n';
  }
  stream << "\n-C DIR (or --directory=DIR), before or after the command, runs it in DIR, so\n"
            "file names are taken from there.\n"
            "'lexideck-dict COMMAND --help' tells more of each.\n";
}

// kMissing is kept apart from kOther so that a -C without its directory ends the run with a
// message and is not passed on as an ordinary argument.
enum class Option { kOther, kDirectory, kMissing };

// Whether args[i] is -C DIR, -CDIR, --directory DIR or --directory=DIR; takes DIR into
// `directory` and leaves `i` on the last argument used.
Option take_directory(const std::vector<std::string_view>& args, std::size_t& i,
                      std::string& directory) {
  const std::string_view arg = args[i];
  if (arg == "-C" || arg == "--directory") {
    // An empty argument counts as missing, since an empty `directory` means elsewhere that none
    // was given.
    if (i + 1 == args.size() || args[i + 1].empty()) return Option::kMissing;
    directory = args[++i];
  } else if (arg.starts_with("--directory=")) {
    // 12 is the length of "--directory=".
    directory = arg.substr(12);
  } else if (arg.starts_with("-C")) {
    // Everything after the two letters is the name, an equals sign included: -C=data means the
    // directory "=data".
    directory = arg.substr(2);
  } else {
    return Option::kOther;
  }
  // Catches "--directory=" with nothing after it, which has emptied `directory` by now.
  return directory.empty() ? Option::kMissing : Option::kDirectory;
}

constexpr std::string_view kNeedsDirectory = "lexideck-dict: -C and --directory need a directory\n";

// Takes the directory options out of a command's arguments, up to a "--".
bool take_directory_options(std::vector<std::string_view>& args, std::string& directory,
                            std::ostream& err) {
  // The other arguments gather here, and `args` is replaced only at the end, so a failure leaves
  // it as it was.
  std::vector<std::string_view> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      // The "--" goes along with what follows it, because the command itself must see where its
      // options end. A lookup word such as "-Cat" needs that "--" before it; otherwise it is taken
      // for the directory "at".
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    // take_directory moves `i` past a separate DIR, so the loop does not meet it again; for kOther
    // `i` is unchanged and args[i] is still the argument just tested.
    switch (take_directory(args, i, directory)) {
      case Option::kOther: rest.push_back(args[i]); break;
      case Option::kDirectory: break;
      case Option::kMissing: err << kNeedsDirectory; return false;
    }
  }
  args = std::move(rest);
  return true;
}

// Runs a command, in DIR when one is given; running out of memory and failed writes end it
// with exit status 2.
int run_command(const Command& command, Arguments args, const std::string& directory,
                std::ostream& out, std::ostream& err) {
  // Declared outside the try blocks so that it lasts until the function returns, past the command
  // and its flush.
  std::optional<ScopedWorkingDirectory> inside;
  try {
    if (!directory.empty()) inside.emplace(directory);
  } catch (const std::system_error& error) {
    // The command has not started here; a directory that cannot be entered ends the run before any
    // data file is read.
    err << "lexideck-dict: " << directory << ": " << error.code().message() << '\n';
    return kExitUsage;
  }
  try {
    const int status = command.run(args, out, err);
    // Flushed inside the try, so that a write that fails only now still turns the command's status
    // into 2.
    out.flush();
    return status;
  } catch (const WriteError& error) {
    err << "lexideck-dict: " << error.what() << '\n';
  } catch (const std::bad_alloc&) {
    // `doing` tells what was left undone. Exceptions other than the two caught here pass on to the
    // caller.
    err << "lexideck-dict " << command.name << ": out of memory: " << command.doing
        << " could not be finished\n";
  }
  return kExitUsage;
}

}  // namespace

std::span<const Command> commands() { return kCommands; }

// The pieces are joined at compile time, so LEXIDECK_VERSION must be defined as a string literal.
std::string_view version_text() { return "lexideck-dict " LEXIDECK_VERSION "\n"; }

bool wants_help(Arguments args) {
  for (auto arg : args) {
    // After "--" a "--help" is plain data, so "lookup -- FILE --help" looks that word up.
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

int run_tool(Arguments given, std::ostream& out, std::ostream& err) {
  try {
    std::vector<std::string_view> args(given.begin(), given.end());
    std::string directory;
    // The options before the command.
    std::size_t at = 0;
    // take_directory leaves `at` on the last argument it used, and the loop's own step then goes
    // on to the next one.
    for (; at < args.size(); ++at) {
      const std::string_view arg = args[at];
      if (arg == "--help" || arg == "-h") {
        print_tool_usage(out);
        out.flush();
        return kExitOk;
      }
      if (arg == "--version") {
        out << version_text();
        out.flush();
        return kExitOk;
      }
      const Option option = take_directory(args, at, directory);
      if (option == Option::kMissing) {
        err << kNeedsDirectory;
        return kExitUsage;
      }
      // The first argument that is no option is the command name. An unknown option, or a "--",
      // also lands here and is reported as an unknown command.
      if (option == Option::kOther) break;
    }
    if (at == args.size()) {
      // Usage goes to `err` when it answers a mistake and to `out` when it was asked for.
      print_tool_usage(err);
      return kExitUsage;
    }
    const std::string_view name = args[at];
    for (const auto& command : kCommands) {
      if (name != command.name) continue;
      std::vector<std::string_view> rest(args.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                         args.end());
      // Help is looked for before the directory options are read, so it is printed even when -C
      // lacks its directory or names one that does not exist.
      if (wants_help(rest)) {
        out << command.usage;
        out.flush();
        return kExitOk;
      }
      if (!take_directory_options(rest, directory, err)) return kExitUsage;
      // Another directory is considered only when no -C was given. This needs `rest` without its
      // directory options, hence the order; no value leaves the string empty, and run_command then
      // stays where it is.
      if (directory.empty()) directory = user_data_directory_instead(name, rest, err).value_or("");
      return run_command(command, rest, directory, out, err);
    }
    err << "lexideck-dict: unknown command '" << name << "'\n";
    print_tool_usage(err);
    return kExitUsage;
  } catch (const WriteError& error) {
    // run_command handles these two failures for the command itself; these handlers cover the help
    // texts and the work on the arguments, so the message names no command.
    err << "lexideck-dict: " << error.what() << '\n';
  } catch (const std::bad_alloc&) {
    err << "lexideck-dict: out of memory\n";
  }
  return kExitUsage;
}

}  // namespace lexideck::tools
