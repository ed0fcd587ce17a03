// Who made a named temporary, and whether that process is still there.
#include "tools/import/temporary_names.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <string_view>

namespace lexideck::tools {
namespace {

constexpr std::size_t kBootIdLength = 36;  // 8-4-4-4-12 hexadecimal digits

// This boot's id: the same on every process until the machine starts again.
std::string boot_id() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  if (id.size() != kBootIdLength) return {};
  for (const char c : id) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-') return {};
  }
  return id;
}

// When the process `pid` started, in clock ticks since the boot (the 22nd field of its stat
// file, counted after the parenthesised command name, which may hold blanks); empty when there
// is no such process.
std::string start_of(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string stat;
  std::getline(in, stat);
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::string_view rest = std::string_view(stat).substr(close + 1);
  // Fields 3 onwards follow the name; the start time is the 20th of them.
  for (int field = 3; field < 22; ++field) {
    const auto blank = rest.find_first_not_of(' ');
    if (blank == std::string_view::npos) return {};
    rest.remove_prefix(blank);
    const auto end = rest.find(' ');
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end);
  }
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  const std::string start(rest.substr(0, rest.find(' ')));
  return start.empty() || start.find_first_not_of("0123456789") != std::string::npos ? std::string()
                                                                                       : start;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Whether `name` is a temporary this boot made by a process that is gone.
bool is_stale(std::string_view name, const std::string& boot) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  name.remove_prefix(sizeof kTemporaryPrefix - 1);
  if (!name.starts_with(boot) || name.size() <= boot.size() || name[boot.size()] != '-') {
    return false;
  }
  name.remove_prefix(boot.size() + 1);
  const auto pid_end = name.find('-');
  if (pid_end == std::string_view::npos) return false;
  const std::string_view pid = name.substr(0, pid_end);
  name.remove_prefix(pid_end + 1);
  const auto start_end = name.find('-');
  if (start_end == std::string_view::npos) return false;
  const std::string_view start = name.substr(0, start_end);
  if (!all_digits(pid) || !all_digits(start) || pid.size() > 10) return false;
  return start_of(std::string(pid)) != start;
}

}  // namespace

std::string temporary_name_prefix() {
  const std::string boot = boot_id();
  const std::string start = start_of("self");
  if (boot.empty() || start.empty()) return kTemporaryPrefix;
  return kTemporaryPrefix + boot + "-" + std::to_string(::getpid()) + "-" + start + "-";
}

int remove_stale_temporaries(const std::string& directory) {
  const std::string boot = boot_id();
  if (boot.empty() || start_of("self").empty()) return 0;  // no /proc: no maker can be told
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    ::close(fd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (!is_stale(entry->d_name, boot)) continue;
    struct stat info;
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    if (::unlinkat(fd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(listing);
  return removed;
}

}  // namespace lexideck::tools
