// The dictionary writer: quoting, mending, the unnamed file, the read-back and the naming.
#include "tools/import/writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <system_error>

#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "fieldfile/file_names.hpp"
#include "tools/check/files.hpp"
#include "tools/import/temporary_names.hpp"
#include "tools/working_directory.hpp"

namespace lexideck::tools {
namespace {

// Writes a file under a temporary identity and gives it its real name once its content is
// complete. Entries go through a buffer to a descriptor while a checksum of the bare field values
// grows beside them; a dictionary is then read back and compared by field count and checksum.
// Naming comes last, by link or rename, followed by a sync of the directory. The temporary passes
// from writer to staged file, and whichever owner is dropped before naming removes it. A static
// table of names lets a signal handler do the same. Staging empties the writer, so it must be its
// last use.
constexpr std::size_t kExamples = 5;
// 1 << 20 is 1,048,576 bytes. It is a threshold and not a limit: the buffer is flushed after the
// addition that reaches it, so it can grow past this by one entry or one put.
constexpr std::size_t kBuffer = 1 << 20;
constexpr std::string_view kNothingWritten = "; nothing was written";

// Takes the error as a value, so callers copy errno before the message is built, which could
// change it.
[[noreturn]] void fail(const std::string& output, int error) {
  throw OutputError("cannot write " + output + ": " + std::strerror(error) +
                    std::string(kNothingWritten));
}

// A replaced file keeps its permission bits (07777 strips the file type); a new one gets what an
// ordinary creation would give: with a umask of 022, 0666 becomes 0644. The umask can be read only
// by setting it, hence the second call that puts it back.
mode_t mode_for(const std::string& output) {
  struct stat info;
  if (::stat(output.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes the new name itself durable, which syncing the file does not promise. Errors are ignored
// because the output is already in place by then.
void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The named temporaries a signal must not leave behind (init writes several before it names
// any). The handler removes them and lets the signal end the process as it would have.
class SignalCleanup {
 public:
  // A slot for `path`, or -1 when it cannot be kept (too long, or all slots taken).
  static int arm(const std::string& path) {
    // The terminating NUL needs a byte too, so the longest path kept has 4095 characters.
    if (path.size() >= kPathBytes) return -1;
    for (int slot = 0; slot < kSlots; ++slot) {
      if (armed_[slot].load()) continue;
      // The path is copied before the flag is set, so the handler does not see a slot marked as
      // armed with a half-written name.
      std::memcpy(paths_[slot], path.c_str(), path.size() + 1);
      armed_[slot].store(true);
      if (in_use_++ == 0) install();
      return slot;
    }
    return -1;
  }

  // Sets the caller's slot to -1, so a second call does nothing; the destructor relies on this
  // after a successful naming. The last slot given back restores the earlier signal actions.
  static void disarm(int& slot) {
    if (slot < 0) return;
    armed_[slot].store(false);
    slot = -1;
    if (--in_use_ == 0) restore();
  }

 private:
  static void install() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      struct sigaction action {};
      struct sigaction previous {};
      ::sigaction(kSignals[i], nullptr, &previous);
      // Under nohup, for example, SIGHUP arrives ignored; installing a handler would make a hangup
      // end the import after all.
      installed_[i] = previous.sa_handler != SIG_IGN;  // a signal ignored stays ignored
      if (!installed_[i]) continue;
      action.sa_handler = &SignalCleanup::handle;
      action.sa_flags = SA_RESETHAND;
      sigemptyset(&action.sa_mask);
      ::sigaction(kSignals[i], &action, &previous_[i]);
    }
  }

  static void restore() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      // Signals that were skipped have a zeroed previous_, which would mean the default action, so
      // restoring them would stop them being ignored.
      if (installed_[i]) ::sigaction(kSignals[i], &previous_[i], nullptr);
    }
  }

  // Limited to atomic loads, unlink and raise, which may be used in a signal handler; strings,
  // allocation and locks may not. The raised signal stays blocked while its own handler runs and
  // takes effect on return.
  static void handle(int signal) {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (armed_[slot].load()) ::unlink(paths_[slot]);
    }
    ::raise(signal);  // the action is the default again (SA_RESETHAND)
  }

  // With all slots taken, a further temporary is still removed by its owner's destructor, but not
  // on a signal.
  static constexpr int kSlots = 8;
  static constexpr std::size_t kPathBytes = 4096;
  static constexpr std::array<int, 8> kSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                                  SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2};
  // Fixed static storage, because the handler can reach neither an object nor the heap.
  static inline char paths_[kSlots][kPathBytes] = {};
  static inline std::array<std::atomic<bool>, kSlots> armed_{};
  static inline int in_use_ = 0;
  static inline std::array<bool, kSignals.size()> installed_{};
  static inline std::array<struct sigaction, kSignals.size()> previous_{};
};

// A hidden name beside the output that no other file has, armed for the signal handler in
// `slot`.
std::string link_beside(const std::string& directory, const std::string& source_path, int flags,
                        int& slot) {
  std::random_device random;
  const std::string prefix = directory + "/" + temporary_name_prefix();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + std::to_string(random()) + std::to_string(random());
    // Armed before the link is made, so there is no moment when the new name exists and the
    // handler does not know it.
    slot = SignalCleanup::arm(name);
    if (::linkat(AT_FDCWD, source_path.c_str(), AT_FDCWD, name.c_str(), flags) == 0) return name;
    // Disarming may call sigaction, which can change errno; the test below and the caller's
    // message need the error of linkat.
    const int error = errno;
    SignalCleanup::disarm(slot);
    errno = error;
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

// The length goes in first so that field boundaries count: "ab","c" and "a","bc" hold the same
// bytes but give 2, 1 and 1, 2 as lengths.
void add_to_digest(std::uint32_t& digest, std::string_view value) {
  const auto size = static_cast<std::uint32_t>(value.size());
  digest = ::crc32(digest, reinterpret_cast<const Bytef*>(&size), sizeof size);
  digest = ::crc32(digest, reinterpret_cast<const Bytef*>(value.data()),
                   static_cast<uInt>(value.size()));
}

}  // namespace

// A double quote inside is no reason for quoting. The empty check must come first, as front() and
// back() need a character.
bool needs_quotes(std::string_view value) {
  if (value.empty()) return false;
  if (value.front() == ' ' || value.front() == '\t' || value.back() == ' ') return true;
  return value.find_first_of(",\r\n") != std::string_view::npos;
}

// The cut comes first because it can leave a blank at the end, which makes the field need quotes
// and so changes what its double quotes may be. 5" pipe stays as it is, while 5", 6" has a comma
// and becomes 5', 6'. A leading double quote is replaced as well, since it would look like the
// start of a quoted field.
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

// Double quotes inside are not doubled, so the value must have been through make_representable.
// TemporaryFile::put_field writes the same form and has to change with this.
std::string field_text(std::string_view value) {
  if (!needs_quotes(value)) return std::string(value);
  std::string text;
  text.reserve(value.size() + 2);
  text += '"';
  text.append(value);
  text += '"';
  return text;
}

// Haus with the meaning "house, home" gives Haus,"house, home" and CR LF, the same layout as
// TemporaryFile::add.
std::string dictionary_text(const std::vector<DictionaryEntry>& entries) {
  std::string text;
  for (const auto& e : entries) {
    text += field_text(e.word);
    text += ',';
    text += field_text(e.meaning);
    text += "\r\n";
  }
  return text;
}

// Owns the descriptor and, when there is one, the temporary's name. A non-empty named_ means a
// file that the destructor must remove, so each successful naming ends with it empty.
class TemporaryFile {
 public:
  TemporaryFile(std::string output, bool replace, TemporaryKind kind)
      : output_(std::move(output)), directory_(directory_of(output_)), replace_(replace) {
    struct stat info;
    // An early refusal, before any work is done; put_in_place looks again, since the file may
    // appear meanwhile.
    if (::stat(output_.c_str(), &info) == 0) {
      if (!replace_) throw OutputError(output_ + " exists; --force replaces it");
      if (!S_ISREG(info.st_mode)) throw OutputError(output_ + " is not a regular file");
    }
    mode_ = mode_for(output_);
    remove_stale_temporaries(directory_);  // of imports killed before they could
    // An unnamed file is read back and linked through /proc/self/fd, so it needs /proc.
    if (kind == TemporaryKind::kUnnamedIfPossible && ::access("/proc/self/fd", X_OK) == 0) {
      fd_ = ::open(directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
      // These three errors mean that the kernel or file system has no unnamed files, so a named
      // one is tried. Others, such as a missing permission, would stop that too and are reported.
      if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        fail(output_, errno);
      }
    }
    if (fd_ < 0) {
      std::string pattern = directory_ + "/" + temporary_name_prefix() + "XXXXXX";
      fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
      if (fd_ < 0) fail(output_, errno);
      // mkostemp has replaced the six X in place, so pattern now holds the real name.
      named_ = pattern;
      slot_ = SignalCleanup::arm(named_);
    }
    buffer_.reserve(kBuffer);
  }

  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    // Unlinked before its slot is given up, so a signal in between still finds the name. An
    // unnamed file vanishes with the close.
    if (!named_.empty()) ::unlink(named_.c_str());
    SignalCleanup::disarm(slot_);
  }

  // These bytes enter neither the digest nor the entry count, so a file written this way must be
  // finished without the check.
  void put(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kBuffer) flush();
  }

  void add(std::string_view word, std::string_view meaning) {
    put_field(word);
    buffer_ += ',';
    put_field(meaning);
    buffer_ += "\r\n";
    ++entries_;
    if (buffer_.size() >= kBuffer) flush();
  }

  // Everything but the naming: the rest written, the file on the disk and, with `check`, read
  // back as the program reads it.
  WriteResult finish(bool check) {
    // Content and mode reach the disk before the file is named, so that after a crash the output's
    // name does not stand for half-written data.
    flush();
    if (::fchmod(fd_, mode_) != 0) fail(output_, errno);
    if (::fsync(fd_) != 0) fail(output_, errno);
    return check ? read_back() : WriteResult{};
  }

  void name() {
    put_in_place();
    sync_directory(directory_);
  }

  const std::string& output() const { return output_; }

  bool unnamed() const { return named_.empty(); }

 private:
  void put_field(std::string_view value) {
    // The digest takes the bare value, without the quotes added below, because the reader hands
    // back fields without them.
    add_to_digest(digest_, value);
    if (needs_quotes(value)) {
      buffer_ += '"';
      buffer_.append(value);
      buffer_ += '"';
    } else {
      buffer_.append(value);
    }
  }

  void flush() {
    std::string_view bytes = buffer_;
    while (!bytes.empty()) {
      // write may take fewer bytes than offered, so the loop goes on with the rest; an interrupted
      // call is simply repeated.
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail(output_, errno);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    buffer_.clear();
  }

  std::string proc_path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  // Reads the written file as the program would; every field must be the one meant.
  WriteResult read_back() {
    ProblemLog log(nullptr, kExamples);
    std::uint32_t digest = 0;
    const FieldObserver observe = [&](std::uint64_t, const std::string& value) {
      add_to_digest(digest, value);
    };
    DictionaryCheck check;
    try {
      fieldfile::ChannelTable channels;
      if (unnamed()) {
        // Opening the /proc path gives a fresh read position at the start, while fd_ itself stands
        // at the end of what was written.
        channels.open_for_reading(proc_path(), 1);
        check = check_dictionary(channels, 1, output_, log, observe);
      } else {
        // The temporary is opened by its name inside the output's directory, as the reader's
        // name rules need, and the check's second reading opens that name again: the whole
        // check runs there.
        ScopedWorkingDirectory inside(directory_);
        channels.open_for_reading(base_name_of(named_), 1);
        check = check_dictionary(channels, 1, output_, log, observe);
      }
    } catch (const Failure& failure) {
      throw OutputError("cannot read " + output_ + " back: " + std::string(failure.message()) +
                        std::string(kNothingWritten));
    } catch (const std::system_error& error) {
      throw OutputError("cannot read " + output_ + " back: " + error.what() +
                        std::string(kNothingWritten));
    }
    // Each entry is two fields, so 3 entries must read back as 6. The digest then catches fields
    // that are right in number but differ in content or boundaries.
    if (!check.read_to_end || check.fields != 2 * entries_ || digest != digest_) {
      throw OutputError("internal error: " + output_ + " does not read back as written (" +
                        std::to_string(check.fields) + " fields read, " +
                        std::to_string(2 * entries_) + " written)" + std::string(kNothingWritten));
    }
    for (const Problem& problem : log.kept()) {
      if (severity_of(problem.kind) == Severity::kWarning) continue;  // what check only warns of
      if (problem.kind == ProblemKind::kLostLetters) continue;  // the source's, which import reports
      throw OutputError("internal error: " + output_ + " would fail the check (" + problem.text +
                        ")" + std::string(kNothingWritten));
    }
    WriteResult result;
    result.entries = entries_;
    result.hidden = log.count(ProblemKind::kHiddenEntry);
    for (const Problem& problem : log.kept()) {
      if (problem.kind == ProblemKind::kHiddenEntry) result.hidden_examples.push_back(problem);
    }
    return result;
  }

  [[noreturn]] void exists_already() const {
    throw OutputError(output_ + " exists; --force replaces it");
  }

  void put_in_place() {
    if (unnamed()) {
      const std::string from = proc_path();
      if (!replace_) {
        // A link never replaces a file, not even one made while the import ran.
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, output_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          return;
        }
        if (errno == EEXIST) exists_already();
        fail(output_, errno);
      }
      // A link cannot replace a file but a rename can, so the unnamed file first gets a hidden
      // name in the same directory and is then renamed over the output.
      const std::string beside = link_beside(directory_, from, AT_SYMLINK_FOLLOW, slot_);
      if (beside.empty()) fail(output_, errno);
      named_ = beside;  // removed again by the destructor if the rename fails
    } else if (!replace_) {
      if (::link(named_.c_str(), output_.c_str()) == 0) {
        ::unlink(named_.c_str());
        named_.clear();
        SignalCleanup::disarm(slot_);
        return;
      }
      if (errno == EEXIST || fieldfile::name_taken(output_)) exists_already();
      // No hard links here: a rename, which cannot refuse an existing file, after a last look.
    }
    // The rename swaps the files in one step: whoever opens the output finds the old one or the
    // new one. The temporary name is gone afterwards, so named_ is cleared.
    if (::rename(named_.c_str(), output_.c_str()) != 0) fail(output_, errno);
    named_.clear();
    SignalCleanup::disarm(slot_);
  }

  std::string output_;
  std::string directory_;
  bool replace_;
  mode_t mode_ = 0644;
  int fd_ = -1;
  std::string named_;  // the temporary's name, when it has one
  int slot_ = -1;      // where the signal handler keeps that name
  std::string buffer_;
  std::uint32_t digest_ = 0;
  std::uint64_t entries_ = 0;
};

StagedFile::StagedFile(std::unique_ptr<TemporaryFile> file) : file_(std::move(file)) {}
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&&) noexcept = default;
// Defaulted here, where TemporaryFile is a complete type, as the unique_ptr needs for deleting it.
StagedFile::~StagedFile() = default;

// If naming throws, file_ is still held and its destructor removes the temporary. After success it
// is null, so output() may be asked only before this call.
void StagedFile::put_in_place() {
  file_->name();
  file_.reset();
}

const std::string& StagedFile::output() const { return file_->output(); }

DictionaryWriter::DictionaryWriter(std::string output, bool replace, TemporaryKind kind)
    : file_(std::make_unique<TemporaryFile>(std::move(output), replace, kind)) {}

DictionaryWriter::~DictionaryWriter() = default;

void DictionaryWriter::add(std::string_view word, std::string_view meaning) {
  file_->add(word, meaning);
}

WriteResult DictionaryWriter::commit() {
  StagedDictionary staged = stage();
  staged.file.put_in_place();
  return staged.written;
}

StagedDictionary DictionaryWriter::stage() {
  // Finished before the move: if the check throws, the writer still owns the temporary and removes
  // it.
  const WriteResult written = file_->finish(true);
  return {written, StagedFile(std::move(file_))};
}

bool DictionaryWriter::unnamed() const { return file_->unnamed(); }

StagedFile stage_text_file(const std::string& output, std::string_view bytes, bool replace) {
  auto file = std::make_unique<TemporaryFile>(output, replace, TemporaryKind::kUnnamedIfPossible);
  file->put(bytes);
  file->finish(false);
  return StagedFile(std::move(file));
}

void write_text_file(const std::string& output, std::string_view bytes, bool replace) {
  stage_text_file(output, bytes, replace).put_in_place();
}

WriteResult write_dictionary_file(const std::string& output,
                                  const std::vector<DictionaryEntry>& entries, bool replace) {
  // An exception from add or commit destroys the writer and with it the temporary. Values are
  // written as given, so they must be made representable beforehand.
  DictionaryWriter writer(output, replace);
  for (const DictionaryEntry& e : entries) writer.add(e.word, e.meaning);
  return writer.commit();
}

}  // namespace lexideck::tools
