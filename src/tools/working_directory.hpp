// Runs a piece of work inside another directory and comes back: the data files name each other
// relative to the directory the program starts in, so the data tool reads them from there.
#pragma once

#include <string>

namespace lexideck::tools {

class ScopedWorkingDirectory {
 public:
  // Changes into `directory`; throws std::system_error when that is not possible.
  explicit ScopedWorkingDirectory(const std::string& directory);
  ~ScopedWorkingDirectory();
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  int previous_;  // a descriptor of the directory to go back to
};

// The directory part of a path ("." when there is none) and the rest.
std::string directory_of(const std::string& path);
std::string base_name_of(const std::string& path);

}  // namespace lexideck::tools
