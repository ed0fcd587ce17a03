// The read-ahead ring: the threads fill blocks (block n by thread n modulo their number), the
// reader takes them in turn and gives each back when it asks for the next. Each side first spins
// briefly on the other's counts, as a block is read or scanned in some tens of microseconds, and
// only then sleeps; a side going to sleep says so, and the other wakes it only then, so the usual
// hand-over costs no system call.
#include "fieldfile/read_ahead.hpp"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <new>
#include <thread>
#include <vector>

#include "failure.hpp"
#include "fieldfile/entry_skip.hpp"
#include "fieldfile/system_failures.hpp"

namespace lexideck::fieldfile {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kSpinTime = std::chrono::microseconds(50);
#if LEXIDECK_READ_AHEAD_THREAD
// How often a thread waiting for its file looks whether it is still wanted.
constexpr int kThreadPollMilliseconds = 50;
#endif

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// The processors this program may run on (a cpuset or taskset may give it fewer than there are).
std::size_t processors() {
#if defined(__linux__)
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<std::size_t>(CPU_COUNT(&set));
  }
#endif
  return std::thread::hardware_concurrency();
}

// Spins until `ready` or for kSpinTime; whether it became ready. On one processor the other
// side cannot get on while this one spins, so it does not.
template <typename Ready>
bool spin_until(Ready ready) {
  static const bool kOthersRunMeanwhile = processors() > 1;
  if (!kOthersRunMeanwhile) return ready();
  const Clock::time_point start = Clock::now();
  for (unsigned i = 1;; ++i) {
    if (ready()) return true;
    relax();
    if (i % 64 == 0 && Clock::now() - start > kSpinTime) return false;
  }
}

// The blocks are not cleared when they are made (a small file would pay for pages it never
// reads); instead what lies past the bytes a read gave, as far as a reader may look, is cleared
// after it. It means nothing, but no memory is ever read that was not written.
void clear_past(unsigned char* block, std::size_t n) {
  std::memset(block + n, 0, padded_block_size(n) - n);
}

}  // namespace

// Each block's passes are made for one lookup.
struct ReadAheadSource::Lookup {
  std::string prefix;
  ScanPath path;
};

struct ReadAheadSource::Ring {
  // A pass over a block's entries from `from` on.
  struct Pass {
    std::size_t from = 0;
    EntrySkip skip;
  };
  static constexpr std::size_t kMostPasses = 32;

  struct Block {
    std::atomic<std::uint64_t> filled{0};  // n + 1 once block n is here
    std::size_t size = 0;
    int error = 0;  // the errno of a failed read; its thread's last block, as is a short one
    std::shared_ptr<const Lookup> lookup;  // what the passes were made for, if any
    std::size_t passes = 0;
    std::array<Pass, kMostPasses> pass;
  };

  Ring(std::shared_ptr<const Descriptor> descriptor, const ReadAheadOptions& options,
       std::int64_t first_offset, std::size_t thread_count)
      : fd(std::move(descriptor)),
        block_size(options.block_size),
        stride(padded_block_size(options.block_size)),
        offset(first_offset),
        threads(thread_count),
        blocks(std::max(options.blocks != 0 ? options.blocks : thread_count + 2,
                        thread_count + 1)),
        memory(new unsigned char[stride * blocks.size()]) {}

  unsigned char* bytes(std::uint64_t n) { return memory.get() + (n % blocks.size()) * stride; }
  Block& block(std::uint64_t n) { return blocks[n % blocks.size()]; }
  // Whether the threads read no further after this block: the end of the file, or of what can
  // be read of it for now, or a failure. The reader reads on itself.
  bool ends_reading(const Block& block) const {
    return block.error != 0 || (offset >= 0 ? block.size < block_size : block.size == 0);
  }
  // Where block n lies in the file, when the file is read at places (offset >= 0).
  std::int64_t offset_of(std::uint64_t n) const {
    return offset + static_cast<std::int64_t>(n * block_size);
  }

  const std::shared_ptr<const Descriptor> fd;  // kept open while a thread may read it
  const std::size_t block_size;
  const std::size_t stride;
  const std::int64_t offset;  // of block 0; -1 for a file read in turn, by one thread
  const std::size_t threads;
  std::vector<Block> blocks;
  const std::unique_ptr<unsigned char[]> memory;

  std::atomic<std::uint64_t> released{0};  // blocks the reader has given back
  std::atomic<bool> stop{false};
  std::atomic<bool> reader_sleeping{false};
  std::atomic<int> threads_sleeping{0};
  std::mutex mutex;
  std::condition_variable block_filled;
  std::condition_variable block_free;

  std::mutex lookup_mutex;
  std::shared_ptr<const Lookup> lookup;  // under lookup_mutex
};

#if LEXIDECK_READ_AHEAD_THREAD
namespace {

using Ring = ReadAheadSource::Ring;

// Reads one block for the ring, waiting for a file that makes a read wait; false when the
// reading is no longer wanted.
bool read_block(Ring& ring, std::uint64_t n) {
  Ring::Block& block = ring.block(n);
  unsigned char* into = ring.bytes(n);
  for (;;) {
    const ssize_t got = ring.offset >= 0
                            ? ::pread(ring.fd->get(), into, ring.block_size, ring.offset_of(n))
                            : ::read(ring.fd->get(), into, ring.block_size);
    if (got >= 0) {
      block.size = static_cast<std::size_t>(got);
      block.error = 0;
      clear_past(into, block.size);
      return true;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      block.size = 0;
      block.error = errno;
      return true;
    }
    pollfd readable{ring.fd->get(), POLLIN, 0};
    ::poll(&readable, 1, kThreadPollMilliseconds);
    if (ring.stop.load()) return false;
  }
}

// The line start after the first CR LF at or after `from`, or `size`.
std::size_t next_line_start(const unsigned char* bytes, std::size_t from, std::size_t size) {
  for (std::size_t at = from; at < size;) {
    const auto* lf = static_cast<const unsigned char*>(std::memchr(bytes + at, '\n', size - at));
    if (lf == nullptr) break;
    const auto i = static_cast<std::size_t>(lf - bytes);
    if (i > 0 && bytes[i - 1] == '\r') return i + 1;
    at = i + 1;
  }
  return size;
}

// Passes over the block's entries from each line start where a pass may begin: after its first
// CR LF, and after the first CR LF past where each pass stopped. A reader that comes to one of
// those places at an entry's start takes the pass made there; what lies before them, and any
// other place, it passes itself.
void pass_ahead(Ring& ring, std::uint64_t n) {
  Ring::Block& block = ring.block(n);
  block.passes = 0;
  {
    const std::lock_guard lock(ring.lookup_mutex);
    block.lookup = ring.lookup;
  }
  if (!block.lookup || block.lookup->prefix.empty() || block.size == 0) return;
  const unsigned char* bytes = ring.bytes(n);
  std::size_t from = next_line_start(bytes, 0, block.size);
  while (from < block.size && block.passes < Ring::kMostPasses) {
    Ring::Pass& pass = block.pass[block.passes++];
    pass.from = from;
    pass.skip = skip_entries(bytes, from, block.size, block.lookup->prefix, block.lookup->path);
    from = next_line_start(bytes, pass.skip.end, block.size);
  }
}

// Waits until block `n` may be filled (the ring has room for it); false when the reading is no
// longer wanted.
bool wait_for_room(Ring& ring, std::uint64_t n) {
  const auto room = [&] {
    return n - ring.released.load(std::memory_order_acquire) < ring.blocks.size();
  };
  if (spin_until([&] { return room() || ring.stop.load(std::memory_order_relaxed); })) {
    return !ring.stop.load();
  }
  std::unique_lock lock(ring.mutex);
  ring.threads_sleeping.fetch_add(1);
  ring.block_free.wait(lock, [&] { return room() || ring.stop.load(); });
  ring.threads_sleeping.fetch_sub(1);
  return !ring.stop.load();
}

// Thread `first` of the ring's threads: blocks first, first + threads, and so on.
void read_ahead(const std::shared_ptr<Ring>& ring, std::size_t first) {
  for (std::uint64_t n = first;; n += ring->threads) {
    if (!wait_for_room(*ring, n) || !read_block(*ring, n)) return;
    pass_ahead(*ring, n);
    Ring::Block& block = ring->block(n);
    // Seen before the block is handed over, as the reader may give it back and another thread
    // fill it again at once.
    const bool last = ring->ends_reading(block);
    block.filled.store(n + 1);
    if (ring->reader_sleeping.load()) {
      const std::lock_guard lock(ring->mutex);
      ring->block_filled.notify_one();
    }
    if (last) return;
  }
}

// Threads for a file read at places: half the processors, leaving the rest to the machine, and
// at most six (a lookup of 100 MB gained little past that).
std::size_t thread_count(const ReadAheadOptions& options, bool at_places) {
  if (options.threads != 0) return at_places ? options.threads : 1;
  // On one processor a thread reading ahead only takes turns with the reader.
  const std::size_t available = processors();
  if (available < 2) return 0;
  return at_places ? std::clamp<std::size_t>(available / 2, 1, 6) : 1;
}

}  // namespace
#endif

ReadAheadSource::ReadAheadSource(Descriptor&& fd, const ReadWait& wait, ReadAheadOptions options)
    : file_(std::move(fd), wait), options_(options) {
  if (options_.block_size == 0) options_.block_size = 1;
}

ReadAheadSource::~ReadAheadSource() {
  if (!ring_) return;
  ring_->stop.store(true);
  const std::lock_guard lock(ring_->mutex);
  ring_->block_free.notify_all();
}

std::size_t ReadAheadSource::read(unsigned char* into, std::size_t room) {
  if (unread_.empty()) unread_ = next_block();
  const std::size_t n = std::min(room, unread_.size());
  std::copy_n(unread_.data(), n, into);
  unread_ = unread_.subspan(n);
  return n;
}

std::span<const unsigned char> ReadAheadSource::next_block() {
  give_back();
  if (ring_ && !ring_ended_) return take_from_ring();
  return read_here();
}

std::span<const unsigned char> ReadAheadSource::read_here() {
  if (!own_block_) own_block_.reset(new unsigned char[padded_block_size(options_.block_size)]);
  const std::size_t n = file_.read(own_block_.get(), options_.block_size);
  clear_past(own_block_.get(), n);
  // A full block: more may follow, and is read ahead from now on.
  if (n == options_.block_size && !ring_) start_thread();
  return {own_block_.get(), n};
}

void ReadAheadSource::start_thread() {
#if LEXIDECK_READ_AHEAD_THREAD
  // A file that can be read at places is read so by every thread, from where this one is.
  const std::int64_t offset = ::lseek(file_.descriptor()->get(), 0, SEEK_CUR);
  const std::size_t threads = thread_count(options_, offset >= 0);
  if (threads == 0) return;
  std::shared_ptr<Ring> ring;
  try {
    ring = std::make_shared<Ring>(file_.descriptor(), options_, offset, threads);
  } catch (const std::bad_alloc&) {
    return;  // read here instead
  }
  // The threads start with every signal blocked but those a fault of their own raises.
  sigset_t blocked;
  sigset_t before;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
    sigdelset(&blocked, fault);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  std::size_t started = 0;
  try {
    for (; started < ring->threads; ++started) std::thread(read_ahead, ring, started).detach();
  } catch (const std::system_error&) {
    // Fewer threads than asked: their blocks would never come.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (started == ring->threads) {
    ring_ = std::move(ring);
  } else if (started != 0) {
    // Those started stop at once; the file is read here, from where it was.
    ring->stop.store(true);
    const std::lock_guard lock(ring->mutex);
    ring->block_free.notify_all();
  }
#endif
}

std::size_t ReadAheadSource::threads() const { return ring_ ? ring_->threads : 0; }

std::span<const unsigned char> ReadAheadSource::take_from_ring() {
  Ring& ring = *ring_;
  Ring::Block& block = ring.block(taken_);
  const auto ready = [&] { return block.filled.load(std::memory_order_acquire) > taken_; };
  if (!spin_until(ready)) {
    const ReadWait& wait = file_.wait();
    const Clock::time_point deadline = Clock::now() + wait.timeout;
    const auto slice = std::max(wait.slice, std::chrono::milliseconds(1));
    std::unique_lock lock(ring.mutex);
    for (;;) {
      ring.reader_sleeping.store(true);
      if (ready()) break;
      ring.block_filled.wait_for(lock, slice);
      ring.reader_sleeping.store(false);
      if (ready()) break;
      lock.unlock();
      if (wait.hook) wait.hook();
      if (Clock::now() >= deadline) throw Failure(FailureNumber::kDeviceIoError);
      lock.lock();
    }
    ring.reader_sleeping.store(false);
  }
  const std::uint64_t n = taken_++;
  if (ring.ends_reading(block)) {
    // The threads have ended; what follows is read here, from where their reading stopped (the
    // block that failed, read again).
    ring_ended_ = true;
    if (ring.offset >= 0) {
      ::lseek(ring.fd->get(), ring.offset_of(n) + static_cast<std::int64_t>(block.size), SEEK_SET);
    }
    if (block.error != 0) throw Failure(read_failure(block.error));
    if (block.size == 0) return {};
  }
  holding_ring_block_ = true;
  next_pass_ = 0;
  file_.call_hook_when_due();
  return {ring.bytes(n), block.size};
}

void ReadAheadSource::give_back() {
  if (!holding_ring_block_) return;
  holding_ring_block_ = false;
  ring_->released.store(taken_);
  if (ring_->threads_sleeping.load() != 0) {
    const std::lock_guard lock(ring_->mutex);
    ring_->block_free.notify_all();
  }
}

const EntrySkip* ReadAheadSource::skipped_ahead(std::size_t pos, std::string_view prefix,
                                                ScanPath path) {
  // One thread reading in turn would read and pass slower than the reader passes.
  if (!ring_ || ring_->threads < 2) return nullptr;
  // The threads pass for the lookup they were told of last; a new one is told at once, even
  // from the first block (read here), so that they pass over the blocks after it.
  if (!told_ || told_->prefix != prefix || told_->path != path) {
    told_ = std::make_shared<const Lookup>(Lookup{std::string(prefix), path});
    const std::lock_guard lock(ring_->lookup_mutex);
    ring_->lookup = told_;
  }
  if (!holding_ring_block_) return nullptr;
  Ring::Block& block = ring_->block(taken_ - 1);
  if (block.lookup != told_) return nullptr;
  // The reader goes forward, so the passes it may take do too.
  while (next_pass_ < block.passes && block.pass[next_pass_].from < pos) ++next_pass_;
  if (next_pass_ < block.passes && block.pass[next_pass_].from == pos) {
    ++passes_taken_;
    return &block.pass[next_pass_].skip;
  }
  return nullptr;
}

}  // namespace lexideck::fieldfile
