// The channel table: opening a file on a channel, and the file behind each open channel.
#include "fieldfile/channel_table.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <optional>

#include "failure.hpp"
#include "fieldfile/file_names.hpp"
#include "fieldfile/lookup_scan.hpp"
#include "fieldfile/system_failures.hpp"

namespace lexideck::fieldfile {
namespace {

// Opens data files on numbered channels and passes each field operation to the reader of its
// channel. A slot of the table is filled as the last step of an open, so a failed open leaves the
// channel closed. Reads find their channel through open_channel, which refuses numbers out of
// range and empty slots alike, and run inside at_step, which puts the caller's place on a failure.
[[noreturn]] void fail(FailureNumber number) { throw Failure(number); }

// Runs a channel operation, giving a failure it raises the caller's step as its place.
template <typename Operation>
decltype(auto) at_step(RaisingStep where, Operation&& operation) {
  try {
    return operation();
  } catch (const Failure& failure) {
    // The throw in fail() would otherwise give every failure raised through it the same place.
    // Only the place changes, the number is kept, and exceptions of other types pass through
    // untouched.
    throw Failure(static_cast<FailureNumber>(failure.number()), where);
  }
}

}  // namespace

class Channel {
 public:
  // Takes the source's block here, at the open (std::bad_alloc when there is no memory for it).
  Channel(Descriptor&& fd, std::string path, const ReadWait& wait, ScanPath scan_path)
      : source_(std::move(fd), wait),
        path_(std::move(path)),
        scan_path_(scan_path),
        reader_(source_, {ReaderOptions::kDefaultBlockSize, scan_path}) {}

  FieldReader& reader() { return reader_; }
  const FieldReader& reader() const { return reader_; }
  const std::string& path() const { return path_; }

  // The scan of the lookup asked about last, made again when the word changes.
  std::uint64_t skip_entries(std::string_view prefix) {
    if (!scan_ || scan_->prefix() != prefix) {
      try {
        scan_.emplace(prefix, scan_path_);
      } catch (const std::bad_alloc&) {
        scan_.reset();
        return 0;  // the caller reads every entry instead
      }
    }
    return scan_->skip_entries(reader_);
  }

 private:
  FileSource source_;
  std::string path_;
  ScanPath scan_path_;
  FieldReader reader_;
  std::optional<LookupScan> scan_;
};

// Defaulted here, where Channel is complete, as the unique_ptr slots need its destructor.
ChannelTable::ChannelTable() = default;
ChannelTable::~ChannelTable() = default;

void ChannelTable::open_for_reading(std::string_view name, int channel, RaisingStep where) {
  at_step(where, [&] { open(name, channel); });
}

void ChannelTable::open(std::string_view name, int channel) {
  if (channel < kFirstChannel || channel > kLastChannel) fail(FailureNumber::kBadFileNameOrNumber);
  check_file_name(name);
  if (channels_[channel]) fail(FailureNumber::kFileAlreadyOpen);

  std::string path = resolve_file_name(name);
  // O_NONBLOCK so that a FIFO named as a data file cannot hang the open (such files are
  // refused), and kept, so that a file that would make a read wait is waited for with a timeout.
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) fail(open_failure(errno));
  struct stat info;
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    fail(FailureNumber::kPathFileAccessError);
  }
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif

  try {
    channels_[channel] =
        std::make_unique<Channel>(std::move(fd), std::move(path), wait_, scan_path_);
  } catch (const std::bad_alloc&) {
    fail(FailureNumber::kOutOfMemory);
  }
}

std::string ChannelTable::read_field(int channel, RaisingStep where) {
  std::string value;
  read_field(channel, value, where);
  return value;
}

void ChannelTable::read_field(int channel, std::string& value, RaisingStep where) {
  at_step(where, [&] { open_channel(channel).reader().read_field(value); });
}

std::string_view ChannelTable::read_field_view(int channel, RaisingStep where) {
  return at_step(where, [&] { return open_channel(channel).reader().read_field_view(); });
}

void ChannelTable::set_read_wait_hook(std::function<void()> hook) { wait_.hook = std::move(hook); }

void ChannelTable::set_read_timeout(std::chrono::milliseconds timeout) { wait_.timeout = timeout; }

void ChannelTable::set_scan_path(ScanPath path) { scan_path_ = path; }

std::uint64_t ChannelTable::skip_entries(int channel, std::string_view prefix) {
  return is_open(channel) ? channels_[channel]->skip_entries(prefix) : 0;
}

void ChannelTable::close_channel(int channel) {
  if (channel >= kFirstChannel && channel <= kLastChannel) channels_[channel].reset();
}

void ChannelTable::close_all() {
  for (auto& channel : channels_) channel.reset();
}

bool ChannelTable::is_open(int channel) const {
  // The range test comes first so that the slot is never indexed with a number such as -1 or 16.
  return channel >= kFirstChannel && channel <= kLastChannel && channels_[channel] != nullptr;
}

const std::string& ChannelTable::opened_path(int channel) const {
  return open_channel(channel).path();
}

FieldPosition ChannelTable::last_field_position(int channel) const {
  return open_channel(channel).reader().last_position();
}

FieldTraits ChannelTable::last_field_traits(int channel) const {
  return open_channel(channel).reader().last_traits();
}

Channel& ChannelTable::open_channel(int channel) {
  // The reference returned is good until the slot is reset by a close or the table is destroyed.
  if (!is_open(channel)) fail(FailureNumber::kBadFileNameOrNumber);
  return *channels_[channel];
}

const Channel& ChannelTable::open_channel(int channel) const {
  if (!is_open(channel)) fail(FailureNumber::kBadFileNameOrNumber);
  return *channels_[channel];
}

}  // namespace lexideck::fieldfile
