// The hidden-entry finder: keys as 16-byte records, bucketed by their first two bytes, sorted per
// bucket and walked with a stack of prefixes.
#include "tools/check/hidden.hpp"

#include <sys/mman.h>  // mremap: Linux

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace lexideck::tools {
namespace {

constexpr std::size_t kBuckets = 1 << 16;
constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
constexpr char kEnter = 13;
constexpr char kEsc = 27;

// A key: its first eight bytes as one big-endian number (zeros after a shorter key; the reader
// never gives a NUL byte, so the zeros keep the order), and where the rest lies.
struct Record {
  std::uint64_t head;
  std::uint32_t entry;
  std::uint32_t tail;  // 0: the key has at most eight bytes; else 1 + offset of [length][bytes]
};
static_assert(sizeof(Record) == 16);

std::uint64_t head_of(std::string_view key) {
  std::uint64_t head = 0;
  for (std::size_t b = 0; b < 8; ++b) {
    head = (head << 8) | (b < key.size() ? static_cast<unsigned char>(key[b]) : 0u);
  }
  return head;
}

std::size_t bucket_of(std::string_view key) {
  if (key.empty()) return 0;
  const auto first = static_cast<unsigned char>(key[0]);
  return key.size() == 1 ? std::size_t{first} << 8
                         : (std::size_t{first} << 8) | static_cast<unsigned char>(key[1]);
}

std::size_t record_bytes(std::uint64_t records, std::uint64_t tail_bytes) {
  return static_cast<std::size_t>(records * sizeof(Record) + tail_bytes);
}

}  // namespace

std::string_view typable_key(std::string_view word) {
  word = word.substr(0, kTypedWordLimit);
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == kEnter || word[i] == kEsc) return word.substr(0, i);
  }
  return word;
}

// Memory for up to `limit` bytes that grows by moving its pages (mremap), so growing never
// copies what it holds and never needs the old and the new size at once.
class Reserve {
 public:
  explicit Reserve(std::size_t limit) : limit_(std::max<std::size_t>(limit, 1)) {
    grow_to(std::min<std::size_t>(limit_, kFirstBytes));
  }
  ~Reserve() { ::munmap(base_, bytes_); }
  Reserve(const Reserve&) = delete;
  Reserve& operator=(const Reserve&) = delete;

  // Makes room for `bytes`; false when that is over the limit. Throws std::bad_alloc when the
  // system has no more memory to give.
  bool make_room(std::size_t bytes) {
    if (bytes <= bytes_) return true;
    if (bytes > limit_) return false;
    grow_to(std::min(limit_, std::max(bytes, 2 * bytes_)));
    return true;
  }

  template <typename T>
  T* as() const {
    return static_cast<T*>(base_);
  }

 private:
  static constexpr std::size_t kFirstBytes = std::size_t{1} << 20;

  void grow_to(std::size_t bytes) {
    void* moved = base_ == nullptr
                      ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                               -1, 0)
                      : ::mremap(base_, bytes_, bytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    base_ = moved;
    bytes_ = bytes;
  }

  void* base_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t limit_;
};

struct HiddenEntryFinder::Store {
  Store(std::size_t record_bytes, std::size_t tail_bytes)
      : record_space(record_bytes), tail_space(tail_bytes) {}

  Reserve record_space;
  Reserve tail_space;
  std::size_t count = 0;      // records held
  std::size_t tail_size = 0;  // bytes of `tails` used
  // Records of buckets from this one on are not held (the first reading gives up the highest
  // buckets when the budget runs out; a later pass takes them).
  std::size_t end_bucket = kBuckets;
  std::size_t first_bucket = 0;

  Record* records() const { return record_space.as<Record>(); }
  char* tails() const { return tail_space.as<char>(); }

  std::string_view tail(const Record& r) const {
    const auto* at = reinterpret_cast<const unsigned char*>(tails()) + (r.tail - 1);
    return {reinterpret_cast<const char*>(at + 1), at[0]};
  }
  std::size_t length(const Record& r) const {
    if (r.tail != 0) return 8 + tail(r).size();
    return r.head == 0 ? 0 : 8 - static_cast<std::size_t>(std::countr_zero(r.head)) / 8;
  }
  // Makes room for the key's record; false when it is over the limits.
  bool fits(std::string_view key) {
    return record_space.make_room((count + 1) * sizeof(Record)) &&
           tail_space.make_room(tail_size + (key.size() > 8 ? key.size() - 7 : 0));
  }
  Record make(std::string_view key, std::uint64_t entry) {
    Record r{head_of(key), static_cast<std::uint32_t>(entry), 0};
    if (key.size() > 8) {
      r.tail = static_cast<std::uint32_t>(tail_size + 1);
      char* at = tails() + tail_size;
      at[0] = static_cast<char>(key.size() - 8);
      std::memcpy(at + 1, key.data() + 8, key.size() - 8);
      tail_size += key.size() - 7;
    }
    return r;
  }
  bool same_key(const Record& a, const Record& b) const {
    if (a.head != b.head || (a.tail == 0) != (b.tail == 0)) return false;
    return a.tail == 0 || tail(a) == tail(b);
  }
  bool key_less(const Record& a, const Record& b) const {
    if (a.head != b.head) return a.head < b.head;
    if (a.tail == 0 || b.tail == 0) return a.tail == 0 && b.tail != 0;
    return tail(a) < tail(b);
  }
  // Whether key `k` begins with key `p`.
  bool begins_with(const Record& k, const Record& p) const {
    const std::size_t lp = length(p);
    if (lp == 0) return true;
    if (lp <= 8) {
      if (length(k) < lp) return false;
      const std::uint64_t mask = ~std::uint64_t{0} << (64 - 8 * lp);
      return ((k.head ^ p.head) & mask) == 0;
    }
    return k.head == p.head && k.tail != 0 && tail(k).starts_with(tail(p));
  }
};

HiddenEntryFinder::HiddenEntryFinder(std::size_t budget_bytes)
    : budget_(budget_bytes),
      first_(std::make_unique<Store>(budget_bytes, budget_bytes)),
      per_bucket_(kBuckets),
      tail_bytes_(kBuckets),
      first_entry_(kNone) {
  std::fill(std::begin(first_of_byte_), std::end(first_of_byte_), kNone);
}

HiddenEntryFinder::~HiddenEntryFinder() = default;

void HiddenEntryFinder::count(std::string_view key, std::uint64_t entry) {
  const std::size_t bucket = bucket_of(key);
  ++per_bucket_[bucket];
  if (key.size() > 8) tail_bytes_[bucket] += key.size() - 7;
  if (first_entry_ == kNone) first_entry_ = entry;
  if (!key.empty()) {
    std::uint64_t& first = first_of_byte_[static_cast<unsigned char>(key[0])];
    if (first == kNone) first = entry;
  }
}

void HiddenEntryFinder::add(std::string_view word, std::uint64_t entry) {
  // Entry numbers are kept in 32 bits: a file of four thousand million entries is not checked
  // beyond them.
  if (entry >= std::numeric_limits<std::uint32_t>::max()) return;
  const std::string_view key = typable_key(word);
  count(key, entry);
  if (!first_) return;
  Store& store = *first_;
  if (bucket_of(key) >= store.end_bucket) return;
  if (!store.fits(key) || store.count * sizeof(Record) + store.tail_size >= budget_) {
    give_up_highest_buckets(store);
    if (bucket_of(key) >= store.end_bucket || !store.fits(key)) return;
  }
  store.records()[store.count++] = store.make(key, entry);
}

void HiddenEntryFinder::give_up_highest_buckets(Store& store) {
  // Keep the lowest buckets that hold three quarters of the budget so far, so that the rest of
  // the first reading has room to complete them.
  std::uint64_t bytes = 0;
  std::size_t end = 0;
  while (end < store.end_bucket &&
         bytes + per_bucket_[end] * sizeof(Record) + tail_bytes_[end] <= budget_ / 4 * 3) {
    bytes += per_bucket_[end] * sizeof(Record) + tail_bytes_[end];
    ++end;
  }
  store.end_bucket = end;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < store.count; ++i) {
    const Record r = store.records()[i];
    if ((r.head >> 48) < end) store.records()[kept++] = r;
  }
  store.count = kept;
  // The tails of the records kept, moved down in the order they were added.
  std::size_t tail_size = 0;
  for (std::size_t i = 0; i < store.count; ++i) {
    Record& r = store.records()[i];
    if (r.tail == 0) continue;
    const std::size_t bytes = store.tail(r).size() + 1;
    std::memmove(store.tails() + tail_size, store.tails() + (r.tail - 1), bytes);
    r.tail = static_cast<std::uint32_t>(tail_size + 1);
    tail_size += bytes;
  }
  store.tail_size = tail_size;
  if (end == 0) first_.reset();
}

void HiddenEntryFinder::search(Store& store,
                               const std::function<void(const Hidden&)>& found) const {
  Record* const records = store.records();
  // Each record to its bucket's place (the buckets' sizes are known), then each bucket sorted.
  std::vector<std::size_t> next(kBuckets + 1);
  std::size_t at = 0;
  for (std::size_t b = store.first_bucket; b < store.end_bucket; ++b) {
    next[b] = at;
    at += static_cast<std::size_t>(per_bucket_[b]);
  }
  next[store.end_bucket] = at;
  std::vector<std::size_t> ends(next.begin() + static_cast<std::ptrdiff_t>(store.first_bucket) + 1,
                                next.begin() + static_cast<std::ptrdiff_t>(store.end_bucket) + 1);
  for (std::size_t b = store.first_bucket; b < store.end_bucket; ++b) {
    const std::size_t end = ends[b - store.first_bucket];
    while (next[b] < end) {
      const std::size_t home = records[next[b]].head >> 48;
      if (home == b) {
        ++next[b];
      } else {
        std::swap(records[next[b]], records[next[home]++]);
      }
    }
  }
  std::size_t begin = 0;
  for (const std::size_t end : ends) {
    std::sort(records + begin, records + end, [&store](const Record& a, const Record& c) {
      if (a.head != c.head) return a.head < c.head;
      if (store.key_less(a, c)) return true;
      if (store.key_less(c, a)) return false;
      return a.entry < c.entry;
    });
    begin = end;
  }

  // In sorted order every key that begins with a text directly follows that text, so the keys
  // on the stack always form a chain, each the beginning of the one above it. A group (one key
  // and all its entries) is done when a key comes that it does not begin; by then its stack
  // entry holds the earliest entry among all keys that begin with it, which is the entry a
  // lookup of that key finds. Keys of one byte or none may have longer keys in other buckets
  // beginning with them; their earliest entry was noted on the first reading.
  struct Group {
    std::size_t begin;  // range of records; records[begin] is the key
    std::size_t end;
    std::uint64_t earliest;
  };
  std::vector<Group> stack;
  auto close_top = [&] {
    const Group group = stack.back();
    stack.pop_back();
    for (std::size_t i = group.begin; i < group.end; ++i) {
      if (records[i].entry != group.earliest) found({records[i].entry, group.earliest});
    }
    if (!stack.empty()) stack.back().earliest = std::min(stack.back().earliest, group.earliest);
  };
  for (std::size_t i = 0; i < store.count;) {
    const Record& key = records[i];
    std::size_t j = i + 1;
    while (j < store.count && store.same_key(records[j], key)) ++j;
    while (!stack.empty() && !store.begins_with(key, records[stack.back().begin])) close_top();
    std::uint64_t earliest = key.entry;
    const std::size_t length = store.length(key);
    if (length == 0) earliest = first_entry_;
    if (length == 1) earliest = first_of_byte_[key.head >> 56];
    stack.push_back({i, j, earliest});
    i = j;
  }
  while (!stack.empty()) close_top();
}

void HiddenEntryFinder::find(const Replay& replay,
                             const std::function<void(const Hidden&)>& found) {
  passes_ = 1;
  std::size_t first = 0;
  if (first_) {
    search(*first_, found);
    first = first_->end_bucket;
    first_.reset();
  }
  while (first < kBuckets) {
    // The widest range of buckets that fits the budget, one bucket at least.
    std::size_t last = first;
    std::uint64_t records = per_bucket_[first];
    std::uint64_t tails = tail_bytes_[first];
    while (last + 1 < kBuckets &&
           record_bytes(records + per_bucket_[last + 1], tails + tail_bytes_[last + 1]) <=
               budget_) {
      ++last;
      records += per_bucket_[last];
      tails += tail_bytes_[last];
    }
    if (records == 0) {
      first = last + 1;
      continue;
    }
    Store store(static_cast<std::size_t>(records) * sizeof(Record), static_cast<std::size_t>(tails));
    store.first_bucket = first;
    store.end_bucket = last + 1;
    std::vector<std::uint64_t> taken(kBuckets);
    replay([&](std::string_view word, std::uint64_t entry) {
      if (entry >= std::numeric_limits<std::uint32_t>::max()) return;
      const std::string_view key = typable_key(word);
      const std::size_t bucket = bucket_of(key);
      if (bucket < store.first_bucket || bucket >= store.end_bucket) return;
      // A file changed since the first reading may bring more than counted; those are left out.
      if (taken[bucket] == per_bucket_[bucket] || !store.fits(key)) return;
      ++taken[bucket];
      store.records()[store.count++] = store.make(key, entry);
    });
    // And one that brings fewer has its buckets' sizes put right.
    for (std::size_t b = first; b <= last; ++b) per_bucket_[b] = taken[b];
    search(store, found);
    ++passes_;
    first = last + 1;
  }
}

}  // namespace lexideck::tools
