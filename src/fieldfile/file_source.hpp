// The bytes of an open file for the field reader, read into a block of the source's own and lent
// to the reader in place. Files are read without blocking: a file that claims to be regular and
// still makes a read wait (a FUSE file, a hung network file, a kernel file such as /proc/kmsg) is
// waited for with poll, a hook keeping the caller alive meanwhile, and given up on after a
// timeout. A long read (megabytes of blanks before a field ends, say) calls the same hook as it
// goes, so the caller's screen never stands still for long.
//
// The file is read on the caller's thread, a block at a time. Threads reading ahead and passing
// over blocks were tried and measured: a lookup of 100 MB took twice the processor time it takes
// here (50 ms against 22), and with one other processor it took longer than on one (37.7 ms,
// 42.6 with that processor busy, against 26.9 on one), while one thread reading here takes what
// the lookup takes on one processor wherever it runs.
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
  static constexpr std::size_t kDefaultBlockSize = 256 * 1024;

  // `fd` should be non-blocking; `wait` must outlive the source. Takes the block it lends at
  // once: std::bad_alloc when there is no memory for it.
  FileSource(Descriptor&& fd, const ReadWait& wait, std::size_t block_size = kDefaultBlockSize);

  // Failures: 57 when a read fails with an I/O error or waits past the timeout, 75 when the
  // file is a directory after all.
  std::size_t read(unsigned char* into, std::size_t room) override;
  bool lends_blocks() const override { return true; }
  // Up to a block, read into the source's own (failures as read's).
  std::span<const unsigned char> next_block() override;


 private:
  // Calls the hook when a slice has passed since it was last called: a long read keeps its
  // caller alive this way.
  void call_hook_when_due();
  void wait_until_readable();

  Descriptor fd_;
  const ReadWait& wait_;
  std::chrono::steady_clock::time_point last_hook_;
  std::size_t block_size_;
  std::unique_ptr<unsigned char[]> block_;
};

}  // namespace lexideck::fieldfile
