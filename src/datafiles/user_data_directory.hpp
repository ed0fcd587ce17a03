// Where a user's own data files live: the lexideck folder of the XDG data home. `lexideck`
// started from the desktop reads them there, and the data tool sets them up there.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

namespace lexideck::datafiles {

inline constexpr std::string_view kUserDataFolder = "lexideck";

// $XDG_DATA_HOME/lexideck, or ~/.local/share/lexideck when XDG_DATA_HOME is unset, empty or not
// an absolute path (the XDG base directory rules say to ignore a relative one). Nothing when
// neither names an absolute place.
inline std::optional<std::filesystem::path> user_data_directory() {
  const auto absolute = [](const char* value) -> std::optional<std::filesystem::path> {
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute()) return std::nullopt;
    return path;
  };
  if (const auto data_home = absolute(std::getenv("XDG_DATA_HOME"))) {
    return *data_home / kUserDataFolder;
  }
  if (const auto home = absolute(std::getenv("HOME"))) {
    return *home / ".local" / "share" / kUserDataFolder;
  }
  return std::nullopt;
}

}  // namespace lexideck::datafiles
