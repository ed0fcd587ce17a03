// Parsing the command line.
#include "app/options.hpp"

#include <charconv>

namespace lexideck::app {
namespace {

std::optional<int> parse_scale(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < kMinScale || value > kMaxScale) return std::nullopt;
  return value;
}

ParsedOptions usage_error(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

ParsedOptions parse_options(std::span<const std::string_view> arguments) {
  Options options;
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
    } else if (argument == "--scale" || argument.starts_with("--scale=")) {
      std::string_view value;
      if (argument == "--scale") {
        if (i + 1 == arguments.size()) return usage_error("--scale needs a number");
        value = arguments[++i];
      } else {
        value = argument.substr(std::string_view("--scale=").size());
      }
      const auto scale = parse_scale(value);
      if (!scale) {
        return usage_error("--scale takes a whole number from " + std::to_string(kMinScale) +
                           " to " + std::to_string(kMaxScale) + ", not '" + std::string(value) +
                           "'");
      }
      options.scale = *scale;
    } else if (argument == "--no-linger") {
      options.linger = false;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else {
      return usage_error("unknown argument '" + std::string(argument) + "'");
    }
  }
  return {options, {}};
}

std::string usage_text() {
  return "usage: lexideck [--terminal | --window] [--scale N] [--no-linger] [--help] [--version]\n"
         "\n"
         "Interactive word lookup for one pair of languages. Reads ldeck.dat, the dictionaries\n"
         "it names and ldeck1.hlp from the current directory.\n"
         "\n"
         "  --terminal   run in this terminal\n"
         "  --window     run in a window of its own\n"
         "  --scale N    window pixels per screen pixel, " +
         std::to_string(kMinScale) + " to " + std::to_string(kMaxScale) +
         "\n"
         "  --no-linger  close the window as soon as the program ends, for scripts\n"
         "               (without it the last screen stays until a key or a click)\n"
         "  --help       show this text\n"
         "  --version    show the version\n";
}

std::string version_text() { return "lexideck 1.0\n"; }

}  // namespace lexideck::app
