// The bytes of an open file read ahead on a thread of its own, so that the system's copy of each
// block into memory overlaps the reader's work on the block before, and lent to the reader in
// place, sparing it a second copy. What a long scan of a large file waits for is then the slower
// of the two, not their sum.
//
// A file that ends within its first block is read on the caller's thread alone, so small files
// start no thread; so is everything when no thread can be started. Waiting for a block is
// waiting for a read as FileSource does it: the hook about every slice, failure 57 past the
// timeout, and a later read goes on where the reading was. The thread takes no signals: they
// reach the program's own thread, where its handlers expect them.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "fieldfile/file_source.hpp"

namespace lexideck::fieldfile {

struct ReadAheadOptions {
  static constexpr std::size_t kDefaultBlockSize = 256 * 1024;
  std::size_t block_size = kDefaultBlockSize;  // bytes asked of the system at a time
  std::size_t blocks = 4;  // the ring: the block lent to the reader and those read ahead of it
};

class ReadAheadSource final : public ByteSource {
 public:
  // `fd` should be non-blocking; `wait` must outlive the source.
  ReadAheadSource(Descriptor&& fd, const ReadWait& wait, ReadAheadOptions options = {});
  // Does not wait for the thread: one held up in a read that never returns (a hung network
  // file) is left to end on its own, with the file kept open for it until then.
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  // Failures as FileSource's.
  std::size_t read(unsigned char* into, std::size_t room) override;
  bool lends_blocks() const override { return true; }
  std::span<const unsigned char> next_block() override;

  // Whether a thread reads ahead (for the tests).
  bool reading_ahead() const { return ring_ != nullptr && !ring_ended_; }

  struct Ring;  // the blocks and counts shared with the thread (read_ahead.cpp)

 private:
  std::span<const unsigned char> read_here();
  std::span<const unsigned char> take_from_ring();
  void give_back();
  void start_thread();

  FileSource file_;
  ReadAheadOptions options_;
  std::unique_ptr<unsigned char[]> own_block_;  // read on this thread: before the ring, and after
  std::shared_ptr<Ring> ring_;                  // shared with the thread while it runs
  std::uint64_t taken_ = 0;                     // blocks taken from the ring
  bool holding_ring_block_ = false;             // the block lent last is the ring's: give it back
  bool ring_ended_ = false;                     // the thread has given its last block
  std::span<const unsigned char> unread_;       // what read() has not yet copied out
};

}  // namespace lexideck::fieldfile
