// Name checks and case-insensitive name resolution for text field files.
#include "fieldfile/file_names.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "charset/ascii.hpp"
#include "failure.hpp"

namespace lexideck::fieldfile {
namespace {

bool is_forbidden(unsigned char c) {
  if (c < 32 || c >= 127) return true;
  switch (c) {
    case '"': case '+': case ',': case ':': case ';': case '<': case '=':
    case '>': case '[': case ']': case '|': case '*': case '?':
      return true;
    default:
      return false;
  }
}

// Looking a name up is refused when a directory on its way may not be searched or read: that is
// a refused access (75), never a missing name, which only ENOENT and its kin mean.
[[noreturn]] void refused() { throw Failure(FailureNumber::kPathFileAccessError); }

bool is_refusal(int error) { return error == EACCES || error == EPERM; }

bool exists(const std::string& path) {
  if (name_taken(path)) return true;
  if (is_refusal(errno)) refused();
  return false;
}

bool is_directory(const std::string& path) {
  const PathKind kind = path_kind(path);
  if (kind != PathKind::kNothing) return kind == PathKind::kDirectory;
  if (is_refusal(errno)) refused();
  return false;
}

// The entry of `directory` equal to `part` ignoring ASCII case; the first in byte order.
std::optional<std::string> find_ignoring_case(const std::string& directory, std::string_view part) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.c_str()), ::closedir);
  if (!dir) {
    if (is_refusal(errno)) refused();
    return std::nullopt;
  }
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view entry_name = entry->d_name;
    if (charset::equal_ignoring_ascii_case(entry_name, part) && (!best || entry_name < *best)) {
      best = std::string(entry_name);
    }
  }
  return best;
}

}  // namespace

PathKind path_kind(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return PathKind::kNothing;
  if (S_ISREG(info.st_mode)) return PathKind::kFile;
  if (S_ISDIR(info.st_mode)) return PathKind::kDirectory;
  return PathKind::kOther;
}

bool name_taken(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

void check_file_name(std::string_view name) {
  if (name.empty()) throw Failure(FailureNumber::kBadFileNameOrNumber);
  if (name.size() > kMaxPathLength) throw Failure(FailureNumber::kBadFileName);
  int dots_in_part = 0;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_forbidden(c)) throw Failure(FailureNumber::kBadFileName);
    if (c == '/') {
      dots_in_part = 0;
    } else if (c == '.' && ++dots_in_part > 1) {
      throw Failure(FailureNumber::kBadFileName);
    }
  }
}

std::string resolve_file_name(std::string_view name) {
  std::string path{name};
  if (exists(path)) return path;

  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= name.size();) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }

  // Walk the parts, keeping each that exists as written and replacing the others by their
  // case-insensitive match.
  std::string resolved = name.front() == '/' ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string_view part = parts[i];
    const bool last = i + 1 == parts.size();
    if (part.empty() || part == ".") {
      if (!part.empty()) resolved += last ? "." : "./";
      continue;
    }
    const std::string directory = resolved.empty() ? "." : resolved;
    if (!is_directory(directory)) throw Failure(FailureNumber::kPathNotFound);
    std::string candidate = resolved + std::string(part);
    if (!exists(candidate)) {
      auto match = find_ignoring_case(directory, part);
      if (!match) {
        throw Failure(last ? FailureNumber::kFileNotFound : FailureNumber::kPathNotFound);
      }
      candidate = resolved + *match;
    }
    resolved = std::move(candidate);
    if (!last) resolved += '/';
  }
  return resolved;
}

}  // namespace lexideck::fieldfile
