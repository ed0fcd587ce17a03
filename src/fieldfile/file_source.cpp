// Reading a file without blocking, and waiting for one that would block.
#include "fieldfile/file_source.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "failure.hpp"
#include "fieldfile/system_failures.hpp"

namespace lexideck::fieldfile {

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileSource::FileSource(Descriptor&& fd, const ReadWait& wait, std::size_t block_size)
    : fd_(std::move(fd)),
      wait_(wait),
      last_hook_(std::chrono::steady_clock::now()),
      block_size_(block_size == 0 ? 1 : block_size),
      // Not cleared: a small file would pay for pages it never reads.
      block_(new unsigned char[padded_block_size(block_size_)]) {}

std::span<const unsigned char> FileSource::next_block() {
  const std::size_t n = read(block_.get(), block_size_);
  // What lies past the data, as far as a reader may look, means nothing; it is cleared so that
  // no memory is ever read that was not written.
  std::memset(block_.get() + n, 0, padded_block_size(n) - n);
  return {block_.get(), n};
}

std::size_t FileSource::read(unsigned char* into, std::size_t room) {
  for (;;) {
    const ssize_t n = ::read(fd_.get(), into, room);
    if (n >= 0) {
      call_hook_when_due();
      return static_cast<std::size_t>(n);
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) throw Failure(read_failure(errno));
    wait_until_readable();
  }
}

void FileSource::wait_until_readable() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + wait_.timeout;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) throw Failure(FailureNumber::kDeviceIoError);
    pollfd readable{fd_.get(), POLLIN, 0};
    const int ready =
        ::poll(&readable, 1, static_cast<int>(std::min<long long>(left, wait_.slice.count())));
    // Readable, or an error or hang-up that the next read reports.
    if (ready > 0) return;
    if (ready < 0 && errno != EINTR) throw Failure(FailureNumber::kDeviceIoError);
    if (wait_.hook) wait_.hook();
  }
}

void FileSource::call_hook_when_due() {
  if (!wait_.hook) return;
  // One clock reading a block: nothing beside the read itself.
  const auto now = std::chrono::steady_clock::now();
  if (now - last_hook_ < wait_.slice) return;
  last_hook_ = now;
  wait_.hook();
}

}  // namespace lexideck::fieldfile
