// The dictionary writer: quoting, mending, the temporary file, the read-back and the rename.
#include "tools/import/writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/check/files.hpp"
#include "tools/working_directory.hpp"

namespace lexideck::tools {
namespace {

constexpr std::size_t kExamples = 5;

std::string system_message(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

bool exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

// The temporary file: removed again unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& directory) {
    std::string pattern = directory + "/.lexideck-import-XXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) throw OutputError(system_message("cannot create a file in " + directory));
    path_ = pattern;
  }
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), std::min<std::size_t>(bytes.size(), 1 << 20));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw OutputError(system_message("cannot write " + path_));
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  void finish(mode_t mode) {
    if (::fchmod(fd_, mode) != 0) throw OutputError(system_message("cannot set the mode of " + path_));
    if (::fsync(fd_) != 0) throw OutputError(system_message("cannot write " + path_));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw OutputError(system_message("cannot write " + path_));
  }

  const std::string& path() const { return path_; }
  void keep() { path_.clear(); }

 private:
  int fd_ = -1;
  std::string path_;
};

mode_t mode_for(const std::string& output) {
  struct stat info;
  if (::stat(output.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Reads the written file as the program would and compares every field with what was meant.
WriteResult read_back(const TemporaryFile& file, const std::string& output,
                      const std::vector<DictionaryEntry>& entries) {
  ProblemLog log(nullptr, kExamples);
  std::optional<std::uint64_t> first_difference;
  std::string read_as;
  const FieldObserver compare = [&](std::uint64_t field, const std::string& value) {
    if (first_difference) return;
    const std::size_t entry = field / 2;
    if (entry >= entries.size() ||
        value != (field % 2 == 0 ? entries[entry].word : entries[entry].meaning)) {
      first_difference = field;
      read_as = value;
    }
  };

  DictionaryCheck check;
  try {
    ScopedWorkingDirectory inside(directory_of(file.path()));
    fieldfile::ChannelTable channels;
    channels.open_for_reading(base_name_of(file.path()), 1);
    check = check_dictionary(channels, 1, output, log, compare);
  } catch (const Failure& failure) {
    throw OutputError("cannot read back " + file.path() + ": " + std::string(failure.message()));
  } catch (const std::system_error& error) {
    throw OutputError(std::string("cannot read back the output: ") + error.what());
  }

  if (first_difference) {
    throw OutputError("internal error: field " + std::to_string(*first_difference + 1) +
                      " reads back as " + shown_value(read_as) + "; nothing was written");
  }
  if (!check.read_to_end || check.fields != 2 * entries.size()) {
    throw OutputError("internal error: the output reads back as " + std::to_string(check.fields) +
                      " fields, not " + std::to_string(2 * entries.size()) +
                      "; nothing was written");
  }
  for (const Problem& problem : log.kept()) {
    if (problem.kind == ProblemKind::kHiddenEntry) continue;
    throw OutputError("internal error: the output would fail the check (" + problem.text +
                      "); nothing was written");
  }

  WriteResult result;
  result.entries = entries.size();
  result.hidden = log.count(ProblemKind::kHiddenEntry);
  for (const Problem& problem : log.kept()) {
    if (problem.kind == ProblemKind::kHiddenEntry) result.hidden_examples.push_back(problem);
  }
  return result;
}

void put_in_place(TemporaryFile& file, const std::string& output, bool replace) {
  if (replace) {
    if (::rename(file.path().c_str(), output.c_str()) != 0) {
      throw OutputError(system_message("cannot write " + output));
    }
    file.keep();
    return;
  }
  // A hard link never replaces an existing file, not even one made while the import ran.
  if (::link(file.path().c_str(), output.c_str()) == 0) return;  // the temporary name goes
  if (errno == EEXIST) throw OutputError(output + " exists; --force replaces it");
  if (exists(output)) throw OutputError(output + " exists; --force replaces it");
  if (::rename(file.path().c_str(), output.c_str()) != 0) {
    throw OutputError(system_message("cannot write " + output));
  }
  file.keep();
}

void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool needs_quotes(std::string_view value) {
  if (value.empty()) return false;
  if (value.front() == ' ' || value.front() == '\t' || value.back() == ' ') return true;
  return value.find_first_of(",\r\n") != std::string_view::npos;
}

Mending make_representable(std::string& value) {
  Mending mending;
  if (value.size() > fieldfile::kMaxFieldLength) {
    value.resize(fieldfile::kMaxFieldLength);
    mending.truncated = true;
  }
  // NUL would vanish and Ctrl-Z would end the data; neither comes from the encoder.
  std::replace(value.begin(), value.end(), '\0', '?');
  std::replace(value.begin(), value.end(), '\x1a', '?');
  if (value.find('"') != std::string::npos && (needs_quotes(value) || value.front() == '"')) {
    std::replace(value.begin(), value.end(), '"', '\'');
    mending.quotes = true;
  }
  return mending;
}

std::string field_text(std::string_view value) {
  if (!needs_quotes(value)) return std::string(value);
  std::string text;
  text.reserve(value.size() + 2);
  text += '"';
  text.append(value);
  text += '"';
  return text;
}

std::string dictionary_text(const std::vector<DictionaryEntry>& entries) {
  std::string text;
  std::size_t size = 0;
  for (const auto& e : entries) size += e.word.size() + e.meaning.size() + 7;
  text.reserve(size);
  for (const auto& e : entries) {
    text += field_text(e.word);
    text += ',';
    text += field_text(e.meaning);
    text += "\r\n";
  }
  return text;
}

WriteResult write_dictionary_file(const std::string& output,
                                  const std::vector<DictionaryEntry>& entries, bool replace) {
  if (!replace && exists(output)) throw OutputError(output + " exists; --force replaces it");
  struct stat info;
  if (::stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw OutputError(output + " is not a regular file");
  }
  const std::string directory = directory_of(output);
  TemporaryFile file(directory);
  file.write_all(dictionary_text(entries));
  file.finish(mode_for(output));
  WriteResult result = read_back(file, output, entries);
  put_in_place(file, output, replace);
  sync_directory(directory);
  return result;
}

}  // namespace lexideck::tools
