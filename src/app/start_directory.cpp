// Entering the start directory.
#include "app/start_directory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "datafiles/data_files.hpp"
#include "failure.hpp"
#include "fieldfile/file_names.hpp"

namespace lexideck::app {
namespace {

namespace fs = std::filesystem;

// Changes the directory of the whole process, so relative file names resolve against it from then
// on. On failure the process stays where it was and errno holds the reason.
bool enter(const fs::path& directory) { return ::chdir(directory.c_str()) == 0; }

// Whether the program would find a configuration file in the current directory.
bool configuration_here() {
  try {
    // Called only to see whether it throws; the resolved name is dropped.
    fieldfile::resolve_file_name(datafiles::kConfigurationFile);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// Whether `directory` holds a configuration file, found as the program finds it (its name
// matched ignoring case). The name matching works in the current directory, so the check is
// made inside and the directory the process was in is taken again, whatever the answer: the
// caller enters the directory only once it knows.
bool holds_configuration(const fs::path& directory) {
  // Back by the path, or where that is gone (renamed meanwhile) by a descriptor, where the
  // system has those for directories (the web page's file system has not).
  const int here = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  std::error_code error;
  const fs::path here_path = fs::current_path(error);
  if (here < 0 && error) return false;
  bool holds = false;
  if (enter(directory)) {
    holds = configuration_here();
    const bool back = (!error && enter(here_path)) || (here >= 0 && ::fchdir(here) == 0);
    if (!back) holds = false;
  }
  if (here >= 0) ::close(here);
  return holds;
}

}  // namespace

std::vector<fs::path> installed_demo_directories() {
  std::vector<fs::path> places;
  std::error_code error;
  // If the link cannot be read, `error` is set instead of an exception thrown, and the list holds
  // the build's directory alone.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) places.push_back(program.parent_path() / LEXIDECK_DEMO_FROM_PROGRAM);
  places.emplace_back(LEXIDECK_DEMO_DIRECTORY);
  return places;
}

std::string shown_demo_directory(const std::vector<fs::path>& demos) {
  for (const fs::path& demo : demos) {
    std::error_code error;
    if (fs::is_directory(demo, error)) {
      const fs::path plain = fs::weakly_canonical(demo, error);
      // Resolves links and ".." parts for reading; if that fails the path is shown as it was
      // listed.
      return (error ? demo : plain).string();
    }
  }
  return demos.empty() ? std::string() : demos.back().string();
}

std::optional<std::string> enter_start_directory(const Options& options,
                                                 const std::optional<fs::path>& user_data,
                                                 const std::vector<fs::path>& demos,
                                                 std::string& note) {
  if (options.directory) {
    if (enter(*options.directory)) return std::nullopt;
    return "cannot enter the directory '" + *options.directory + "': " + std::strerror(errno);
  }
  if (!options.desktop) return std::nullopt;
  if (user_data && holds_configuration(*user_data) && enter(*user_data)) return std::nullopt;
  for (const fs::path& demo : demos) {
    if (enter(demo)) return std::nullopt;
  }
  note = "no " + std::string(datafiles::kConfigurationFile) + " in " +
         (user_data ? user_data->string() : std::string("the user's data directory")) +
         " and no demo installed" + (demos.empty() ? "" : " in " + demos.back().string());
  return std::nullopt;
}

}  // namespace lexideck::app
