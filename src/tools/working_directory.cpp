// Changing into a directory for a while, and splitting paths.
#include "tools/working_directory.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace lexideck::tools {

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& directory)
    : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (previous_ < 0) throw std::system_error(errno, std::generic_category(), ".");
  if (::chdir(directory.c_str()) != 0) {
    const int error = errno;
    ::close(previous_);
    throw std::system_error(error, std::generic_category(), directory);
  }
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
  // Nothing sensible is left to do if going back fails; the tool ends soon after either way.
  [[maybe_unused]] const int ignored = ::fchdir(previous_);
  ::close(previous_);
}

std::string directory_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace lexideck::tools
