// The directory the program starts in, which is where it reads its files: the one named with
// -C, or for a start from the desktop menu the user's own data or else the installed demo.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options.hpp"

namespace lexideck::app {

// The installed demo, where it may be: beside the running program's installation first (so an
// unpacked or moved installation finds its own), then where this build installs it.
std::vector<std::filesystem::path> installed_demo_directories();
// The first of those that exists, for the user to read; else where this build installs it.
std::string shown_demo_directory(const std::vector<std::filesystem::path>& demos);

// Changes to the directory of -C, or for --desktop to the first of `user_data` (when it holds an
// ldeck.dat, by the program's own name matching) and `demos` that can be entered. Returns what
// went wrong, for the user, or nothing: a -C directory that cannot be entered is an error; a
// desktop start that finds no data stays where it is, with a note in `note`, and lets the
// program's own report say the rest.
std::optional<std::string> enter_start_directory(
    const Options& options, const std::optional<std::filesystem::path>& user_data,
    const std::vector<std::filesystem::path>& demos, std::string& note);

}  // namespace lexideck::app
