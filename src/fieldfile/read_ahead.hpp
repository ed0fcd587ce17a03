// The bytes of an open file read ahead on threads of their own, so that the system's copy of
// each block into memory overlaps the reader's work on the blocks before, and lent to the reader
// in place, sparing it a second copy. Once the reader says what a lookup looks for, the threads
// also pass over the entries of each block they read, from each line start the pass may begin
// at, and the reader takes such a pass where it comes to that very place: a long lookup then
// goes as fast as the threads together read and pass, not as one thread does.
//
// A file that ends within its first block is read on the caller's thread alone, so small files
// start no thread; so is everything on one processor, or when no thread can be started. A file
// that can be read at any place (a regular file) is read by several threads, each block by one
// of them at its own place; any other by one thread, in turn. Waiting for a block is waiting for
// a read as FileSource does it: the hook about every slice, failure 57 past the timeout, and a
// later read goes on where the reading was. The threads take no signals: they reach the
// program's own thread, where its handlers expect them.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "fieldfile/file_source.hpp"

// A build without threads (the web page's) reads every block on the caller's thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define LEXIDECK_READ_AHEAD_THREAD 0
#else
#define LEXIDECK_READ_AHEAD_THREAD 1
#endif

namespace lexideck::fieldfile {

inline constexpr bool kBuildReadsAhead = LEXIDECK_READ_AHEAD_THREAD != 0;

struct ReadAheadOptions {
  static constexpr std::size_t kDefaultBlockSize = 256 * 1024;
  std::size_t block_size = kDefaultBlockSize;  // bytes asked of the system at a time
  // The ring: the block lent to the reader and those read ahead of it; at least one more than
  // the threads. 0: one for each thread, and two.
  std::size_t blocks = 0;
  // Threads reading ahead (one for a file read in turn); 0: half the processors the program may
  // run on, at most six, and none on one processor.
  std::size_t threads = 0;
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
  const EntrySkip* skipped_ahead(std::size_t pos, std::string_view prefix,
                                 ScanPath path) override;

  // Whether threads read ahead, and how many (for the tests).
  bool reading_ahead() const { return ring_ != nullptr && !ring_ended_; }
  std::size_t threads() const;
  // How many of the threads' passes the reader took.
  std::uint64_t passes_taken() const { return passes_taken_; }

  struct Ring;    // the blocks and counts shared with the threads (read_ahead.cpp)
  struct Lookup;  // what a lookup looks for, as the threads were told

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
  std::size_t next_pass_ = 0;                   // the passes ahead in it not yet gone by
  std::shared_ptr<const Lookup> told_;          // the lookup the threads were told of last
  std::uint64_t passes_taken_ = 0;
  bool ring_ended_ = false;                     // the thread has given its last block
  std::span<const unsigned char> unread_;       // what read() has not yet copied out
};

}  // namespace lexideck::fieldfile
