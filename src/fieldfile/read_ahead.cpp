// The read-ahead ring: one thread fills blocks, the reader takes them in turn and gives each back
// when it asks for the next. Each side first spins briefly on the other's count, as a block is
// read or scanned in some tens of microseconds, and only then sleeps; a side going to sleep says
// so, and the other wakes it only then, so the usual hand-over costs no system call.
#include "fieldfile/read_ahead.hpp"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "failure.hpp"
#include "fieldfile/system_failures.hpp"

// A build without threads (the web page's) reads every block on the caller's thread.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define LEXIDECK_READ_AHEAD_THREAD 0
#else
#define LEXIDECK_READ_AHEAD_THREAD 1
#endif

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

// Spins until `ready` or for kSpinTime; whether it became ready.
template <typename Ready>
bool spin_until(Ready ready) {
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

struct ReadAheadSource::Ring {
  struct Block {
    std::size_t size = 0;
    int error = 0;  // the errno of a failed read; the thread's last block, as is an empty one
  };

  Ring(std::shared_ptr<const Descriptor> descriptor, const ReadAheadOptions& options)
      : fd(std::move(descriptor)),
        block_size(options.block_size),
        stride(padded_block_size(options.block_size)),
        memory(new unsigned char[stride * options.blocks]),
        blocks(options.blocks) {}

  unsigned char* bytes(std::uint64_t n) { return memory.get() + (n % blocks.size()) * stride; }
  Block& block(std::uint64_t n) { return blocks[n % blocks.size()]; }

  const std::shared_ptr<const Descriptor> fd;  // kept open while the thread may read it
  const std::size_t block_size;
  const std::size_t stride;
  const std::unique_ptr<unsigned char[]> memory;
  std::vector<Block> blocks;

  std::atomic<std::uint64_t> filled{0};    // blocks the thread has handed over
  std::atomic<std::uint64_t> released{0};  // blocks the reader has given back
  std::atomic<bool> stop{false};
  std::atomic<bool> reader_sleeping{false};
  std::atomic<bool> thread_sleeping{false};
  std::mutex mutex;
  std::condition_variable block_filled;
  std::condition_variable block_free;
};

#if LEXIDECK_READ_AHEAD_THREAD
namespace {

using Ring = ReadAheadSource::Ring;

// Reads one block for the ring, waiting for a file that makes a read wait; false when the
// reading is no longer wanted.
bool read_block(Ring& ring, std::uint64_t n) {
  Ring::Block& block = ring.block(n);
  for (;;) {
    const ssize_t got = ::read(ring.fd->get(), ring.bytes(n), ring.block_size);
    if (got >= 0) {
      block = {static_cast<std::size_t>(got), 0};
      clear_past(ring.bytes(n), block.size);
      return true;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      block = {0, errno};
      return true;
    }
    pollfd readable{ring.fd->get(), POLLIN, 0};
    ::poll(&readable, 1, kThreadPollMilliseconds);
    if (ring.stop.load()) return false;
  }
}

// Waits until block `n` may be filled (the ring has room for it); false when the reading is no
// longer wanted.
bool wait_for_room(Ring& ring, std::uint64_t n) {
  const auto room = [&] { return n - ring.released.load(std::memory_order_acquire) < ring.blocks.size(); };
  if (spin_until([&] { return room() || ring.stop.load(std::memory_order_relaxed); })) {
    return !ring.stop.load();
  }
  std::unique_lock lock(ring.mutex);
  ring.thread_sleeping.store(true);
  ring.block_free.wait(lock, [&] { return room() || ring.stop.load(); });
  ring.thread_sleeping.store(false);
  return !ring.stop.load();
}

void read_ahead(const std::shared_ptr<Ring>& ring) {
  for (std::uint64_t n = 0;; ++n) {
    if (!wait_for_room(*ring, n) || !read_block(*ring, n)) return;
    ring->filled.store(n + 1);
    if (ring->reader_sleeping.load()) {
      const std::lock_guard lock(ring->mutex);
      ring->block_filled.notify_one();
    }
    const Ring::Block& block = ring->block(n);
    if (block.size == 0 || block.error != 0) return;
  }
}

}  // namespace
#endif

ReadAheadSource::ReadAheadSource(Descriptor&& fd, const ReadWait& wait, ReadAheadOptions options)
    : file_(std::move(fd), wait), options_(options) {
  if (options_.block_size == 0) options_.block_size = 1;
  if (options_.blocks < 2) options_.blocks = 2;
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
  std::shared_ptr<Ring> ring;
  try {
    ring = std::make_shared<Ring>(file_.descriptor(), options_);
  } catch (const std::bad_alloc&) {
    return;  // read here instead
  }
  // The thread starts with every signal blocked but those a fault of its own raises.
  sigset_t blocked;
  sigset_t before;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) {
    sigdelset(&blocked, fault);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  try {
    std::thread(read_ahead, ring).detach();
    ring_ = std::move(ring);
  } catch (const std::system_error&) {
    // No thread to be had: read here instead.
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
}

std::span<const unsigned char> ReadAheadSource::take_from_ring() {
  Ring& ring = *ring_;
  const auto ready = [&] { return ring.filled.load(std::memory_order_acquire) > taken_; };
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
  const Ring::Block block = ring.block(taken_);
  const unsigned char* bytes = ring.bytes(taken_);
  ++taken_;
  if (block.error != 0 || block.size == 0) {
    // The thread has ended; what follows an error is read here, from where it left the file.
    ring_ended_ = true;
    if (block.error != 0) throw Failure(read_failure(block.error));
    return {};
  }
  holding_ring_block_ = true;
  file_.call_hook_when_due();
  return {bytes, block.size};
}

void ReadAheadSource::give_back() {
  if (!holding_ring_block_) return;
  holding_ring_block_ = false;
  ring_->released.store(taken_);
  if (ring_->thread_sleeping.load()) {
    const std::lock_guard lock(ring_->mutex);
    ring_->block_free.notify_one();
  }
}

}  // namespace lexideck::fieldfile
