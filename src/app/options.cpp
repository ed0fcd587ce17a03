// Parsing the command line.
#include "app/options.hpp"

#include <charconv>

#include "charset/code_page.hpp"

namespace lexideck::app {
namespace {

// Gives a scale only when the whole text is a number in range. "3" gives 3; "", "3x", "+3" and "
// 3" come back empty.
std::optional<int> parse_scale(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: from_chars reads "3x" as 3 without an error and leaves `end` at the
  // "x". A number too large for an int, such as "99999999999", is reported through `error`.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Refusing 0 here also keeps it free for its meaning in Options, where it lets the display
  // choose. A minus sign parses, so "-2" is turned away here too.
  if (value < kMinScale || value > kMaxScale) return std::nullopt;
  return value;
}

// "437, 737, ...": the pages a fifth field of ldeck.dat may name.
std::string known_pages() {
  std::string list;
  for (const int page : charset::known_code_pages()) {
    // The separator goes before each page but the first, so the list never ends in a comma.
    if (!list.empty()) list += ", ";
    list += std::to_string(page);
  }
  return list;
}

// Leaves `options` empty, which is how `main` tells a usage error from a parsed command line.
ParsedOptions usage_error(std::string message) { return {std::nullopt, std::move(message)}; }

// The value of an option that takes one: "--name VALUE", "--name=VALUE" or, for a short name,
// "-x VALUE" and "-xVALUE". `matched` is clear when `arguments[i]` is not this option; `missing`
// is set when it is the last argument and wants the next. Moves `i` past a separate value.
struct OptionValue {
  bool matched = false;
  bool missing = false;
  std::string_view value;
};

// Tries the exact name first, then "=", then the attached short form. Only the separate form moves
// `i`: for "--scale 3" it ends on the "3", and the caller's own ++i then steps past it. The value
// is a view into the argument, not a copy.
OptionValue option_value(std::span<const std::string_view> arguments, std::size_t& i,
                         std::string_view long_name, std::string_view short_name = {}) {
  const std::string_view argument = arguments[i];
  const auto separate = [&]() -> OptionValue {
    if (i + 1 == arguments.size()) return {true, true, {}};
    // The next argument is taken whatever it looks like: "--scale --window" yields the value
    // "--window", which parse_scale then rejects.
    return {true, false, arguments[++i]};
  };
  // Without the check for an empty short name, an empty argument would count as a match for
  // "--scale", which has none.
  if (argument == long_name || (!short_name.empty() && argument == short_name)) return separate();
  // The size test keeps the index inside the argument, and the "=" test keeps "--scaled" from
  // passing as "--scale". "--scale=" does match, with an empty value that the caller has to
  // refuse.
  if (argument.size() > long_name.size() && argument.starts_with(long_name) &&
      argument[long_name.size()] == '=') {
    return {true, false, argument.substr(long_name.size() + 1)};
  }
  // Every string starts with the empty string, so an option without a short name must be kept out
  // here or it would match any argument. "=" has no special role in this form: "-C=x" gives "=x".
  if (!short_name.empty() && argument.size() > short_name.size() &&
      argument.starts_with(short_name)) {
    return {true, false, argument.substr(short_name.size())};
  }
  return {};
}

}  // namespace

// Works from left to right and stops at the first error. --help and --version only set flags, so
// "--help --bogus" is still a usage error. A repeated --scale or -C replaces the earlier value.
ParsedOptions parse_options(std::span<const std::string_view> arguments) {
  Options options;
  // Needed because `options.display` starts as automatic, which differs from both kinds: comparing
  // kinds alone would refuse even the first --window. Naming the same display twice is accepted.
  bool display_named = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--terminal" || argument == "--window") {
      const DisplayKind kind =
          argument == "--terminal" ? DisplayKind::terminal : DisplayKind::window;
      if (display_named && options.display != kind) {
        return usage_error("--terminal and --window exclude each other");
      }
      options.display = kind;
      display_named = true;
    } else if (const OptionValue scale_option = option_value(arguments, i, "--scale");
               scale_option.matched) {
      if (scale_option.missing) return usage_error("--scale needs a number");
      const auto scale = parse_scale(scale_option.value);
      if (!scale) {
        return usage_error("--scale takes a whole number from " + std::to_string(kMinScale) +
                           " to " + std::to_string(kMaxScale) + ", not '" +
                           std::string(scale_option.value) + "'");
      }
      options.scale = *scale;
    } else if (argument == "--no-linger") {
      options.linger = false;
    } else if (const OptionValue directory = option_value(arguments, i, "--directory", "-C");
               directory.matched) {
      // An empty value can come from "--directory=" or from an empty argument after -C.
      if (directory.missing || directory.value.empty()) {
        return usage_error("-C (--directory) needs a directory");
      }
      options.directory = std::string(directory.value);
    } else if (argument == "--desktop") {
      options.desktop = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else {
      // There are no positional arguments, so a plain word or an empty argument ends here as well.
      return usage_error("unknown argument '" + std::string(argument) + "'");
    }
  }
  // Checked after the loop, so the order of the two options does not matter.
  if (options.desktop && options.directory) {
    return usage_error("-C (--directory) and --desktop exclude each other");
  }
  return {options, {}};
}

// Ends in a newline, which both `main` and usage_text count on when they append to it.
std::string synopsis_text() {
  return "usage: lexideck [--terminal | --window] [--scale N] [-C DIR | --desktop]\n"
         "                [--no-linger] [--help] [--version]\n";
}

// The scale limits and the page list are put in at run time from the values the parser and the
// page lookup use, so the help follows when those change. `demo_directory` is made a std::string
// because C++20 has no + for a string and a string_view.
std::string usage_text(std::string_view demo_directory) {
  return synopsis_text() +
         "\n"
         "Interactive word lookup for one pair of languages. Reads ldeck.dat, the\n"
         "dictionaries it names and ldeck1.hlp from the current directory; writes nothing.\n"
         "\n"
         "  --terminal        run in this terminal (at least 80 columns by 30 rows)\n"
         "  --window          run in a window of its own (the default when a display\n"
         "                    server is reachable)\n"
         "  --scale N         window pixels per screen pixel, " +
         std::to_string(kMinScale) + " to " + std::to_string(kMaxScale) +
         " (default: the largest\n"
         "                    that fits the screen)\n"
         "  -C DIR, --directory=DIR\n"
         "                    read the files from DIR\n"
         "  --desktop         as the desktop menu starts it: read the files from the\n"
         "                    user's data directory ($XDG_DATA_HOME/lexideck, by default\n"
         "                    ~/.local/share/lexideck) if it holds an ldeck.dat, else\n"
         "                    from the installed demo\n"
         "  --no-linger       close the window as soon as the program ends, for scripts\n"
         "                    (else its last screen stays until a key or a click)\n"
         "  --help            show this text\n"
         "  --version         show the version\n"
         "\n"
         "Reports, and what to do about them:\n"
         "  File not found in line 0 of module LDECK1 ...\n"
         "      no ldeck.dat here: start where one is, name its directory with -C DIR,\n"
         "      or make one with 'lexideck-dict init'. The demo:\n"
         "      lexideck -C " +
         std::string(demo_directory) +
         "\n"
         "  Input past end of file in line 0 of module LDECK1 ...\n"
         "      ldeck.dat holds fewer than its four fields: run 'lexideck-dict check'\n"
         "  Illegal function call in line 0 of module LDECK1 ...\n"
         "      the fifth field of ldeck.dat names no code page Lexideck knows:\n"
         "      " + known_pages() + "\n"
         "  Path/File access error, Permission denied, Device I/O error ... in line 0\n"
         "      ldeck.dat cannot be read (no permission, a directory, a FIFO or device, a\n"
         "      disk fault), or is missing from a directory that can be searched but not\n"
         "      listed\n"
         "  Error in Lexi deck, then a file name or an empty line\n"
         "      the dictionary named, or the help file ldeck1.hlp when Help was chosen,\n"
         "      cannot be opened or read: run 'lexideck-dict check' where the files are\n"
         "  Word not found\n"
         "      no entry of that direction's dictionary begins with the word as typed\n"
         "      (letter case counts); 'lexideck-dict lookup FILE WORD' finds the same\n"
         "\n"
         "Exit status: 0 on every ending of the program, its reports included; 1 when\n"
         "no display or terminal can be had, or the terminal goes away; 2 for a usage\n"
         "error or a directory that cannot be entered. More in lexideck(1).\n";
}

// The version CMake gives the project, as lexideck-dict reports it.
std::string version_text() { return "lexideck " LEXIDECK_VERSION "\n"; }

}  // namespace lexideck::app
