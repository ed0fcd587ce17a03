// The command line of `lexideck`: which display to use and at what scale, which directory to
// start in, whether the window lingers after the end, --help, --version.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lexideck::app {

enum class DisplayKind {
  automatic,  // the window when one can be opened, else the terminal
  terminal,
  window,
};

inline constexpr int kMinScale = 1;
inline constexpr int kMaxScale = 8;

struct Options {
  DisplayKind display = DisplayKind::automatic;
  int scale = 0;  // the window's pixel scale, kMinScale to kMaxScale; 0 lets the display choose
  std::optional<std::string> directory;  // -C DIR: the directory to start in
  bool desktop = false;  // started from the desktop entry: start in the user's data or the demo
  bool linger = true;  // the window stays open on the last screen until a key or a click
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  std::optional<Options> options;  // empty on a usage error
  std::string error;               // what was wrong, for the usage message
};

// The arguments after the program name.
ParsedOptions parse_options(std::span<const std::string_view> arguments);

// The two lines of usage, for a usage error.
std::string synopsis_text();
// The usage with the options, and what each report a user can meet means; `demo_directory` is
// where the demo is installed.
std::string usage_text(std::string_view demo_directory);
std::string version_text();

}  // namespace lexideck::app
