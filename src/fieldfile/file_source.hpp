// The bytes of an open file for the field reader. Files are read without blocking: a file that
// claims to be regular and still makes a read wait (a FUSE file, a hung network file, a kernel
// file such as /proc/kmsg) is waited for with poll, a hook keeping the caller alive meanwhile,
// and given up on after a timeout. A long read (megabytes of blanks before a field ends, say)
// calls the same hook as it goes, so the caller's screen never stands still for long.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "fieldfile/field_reader.hpp"

namespace lexideck::fieldfile {

// How a read that would block is waited for.
struct ReadWait {
  // Called about every `slice` while a read waits or a long read goes on (a program shows its
  // screen and takes keys here); may throw, which ends the read.
  std::function<void()> hook;
  std::chrono::milliseconds timeout{10000};  // then failure 57
  std::chrono::milliseconds slice{20};
};

// An open file descriptor, closed by its last owner.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor();
  int get() const { return fd_; }

 private:
  int fd_;
};

class FileSource final : public ByteSource {
 public:
  // `fd` should be non-blocking; `wait` must outlive the source.
  FileSource(Descriptor&& fd, const ReadWait& wait)
      : fd_(std::make_shared<const Descriptor>(std::move(fd))),
        wait_(wait),
        last_hook_(std::chrono::steady_clock::now()) {}

  // Failures: 57 when a read fails with an I/O error or waits past the timeout, 75 when the
  // file is a directory after all.
  std::size_t read(unsigned char* into, std::size_t room) override;

  // Calls the hook when a slice has passed since it was last called: a long read keeps its
  // caller alive this way.
  void call_hook_when_due();
  const ReadWait& wait() const { return wait_; }
  // The descriptor, for another reader of the same file (a read-ahead thread); it is closed
  // when the last of them lets go, so its number cannot be reused under a read.
  const std::shared_ptr<const Descriptor>& descriptor() const { return fd_; }

 private:
  void wait_until_readable();

  std::shared_ptr<const Descriptor> fd_;
  const ReadWait& wait_;
  std::chrono::steady_clock::time_point last_hook_;
};

}  // namespace lexideck::fieldfile
