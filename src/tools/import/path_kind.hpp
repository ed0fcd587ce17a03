// What a path names, for the import's choices (is the source a dictd stem, is the output there).
#pragma once

#include <sys/stat.h>

#include <string>

namespace lexideck::tools {

enum class PathKind { kNothing, kFile, kDirectory, kOther };

// Follows links; a dangling link or a name that cannot be looked up is nothing.
inline PathKind path_kind(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return PathKind::kNothing;
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  if (S_ISDIR(info.st_mode)) return PathKind::kDirectory;
  return PathKind::kOther;
}

// Anything at all under the name, a dangling link included.
inline bool name_taken(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace lexideck::tools
