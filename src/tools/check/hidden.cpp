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
// The key's length is kept with it, so that most comparisons never look at the rest.
struct Record {
  static constexpr int kOffsetBits = 27;
  static constexpr std::uint32_t kOffsetMask = (std::uint32_t{1} << kOffsetBits) - 1;

  std::uint64_t head;
  std::uint32_t entry;
  std::uint32_t tail;  // the key's length above kOffsetBits; below, 1 + where its rest lies

  std::size_t length() const { return tail >> kOffsetBits; }
  bool long_key() const { return length() > 8; }
  std::size_t offset() const { return (tail & kOffsetMask) - 1; }
};
static_assert(sizeof(Record) == 16);
static_assert(kTypedWordLimit < 32, "a key's length must fit its five bits");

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

// At most SIZE_MAX: a 32-bit build must not see a wrapped, small size.
std::size_t record_bytes(std::uint64_t records, std::uint64_t tail_bytes) {
  const std::uint64_t bytes = records * sizeof(Record) + tail_bytes;
  return bytes > std::numeric_limits<std::size_t>::max() ? std::numeric_limits<std::size_t>::max()
                                                         : static_cast<std::size_t>(bytes);
}

// Puts records in order of one byte of their heads, in place (an American flag sort step).
void by_byte(Record* records, std::size_t n, int shift) {
  const auto digit = [shift](const Record& r) {
    return static_cast<std::size_t>((r.head >> shift) & 0xFF);
  };
  std::size_t next[256] = {};
  for (std::size_t i = 0; i < n; ++i) ++next[digit(records[i])];
  std::size_t end[256];
  std::size_t at = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    const std::size_t here = next[b];
    next[b] = at;
    at += here;
    end[b] = at;
  }
  for (std::size_t b = 0; b < 256; ++b) {
    while (next[b] < end[b]) {
      const std::size_t home = digit(records[next[b]]);
      if (home == b) {
        ++next[b];
      } else {
        std::swap(records[next[b]], records[next[home]++]);
      }
    }
  }
}

// Sorts a bucket's records by key (`by_key` compares keys whole).
template <typename Less>
void sort_bucket(Record* records, std::size_t n, std::vector<Record>& scratch, std::size_t budget,
                 const Less& by_key) {
  // A small bucket, or one so large that a second copy would outgrow the budget, is sorted in
  // place; the others by a radix sort of the six head bytes below the bucket's two, least
  // significant first, skipping a byte all records share.
  if (n < 256 || n * sizeof(Record) > budget / 8) {
    std::sort(records, records + n, by_key);
    return;
  }
  scratch.resize(n);
  Record* from = records;
  Record* to = scratch.data();
  for (int shift = 0; shift < 48; shift += 8) {
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[(from[i].head >> shift) & 0xFF];
    if (count[(from[0].head >> shift) & 0xFF] == n) continue;
    std::size_t at = 0;
    for (std::size_t& c : count) {
      const std::size_t here = c;
      c = at;
      at += here;
    }
    for (std::size_t i = 0; i < n; ++i) to[count[(from[i].head >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
  if (from != records) std::copy(from, from + n, records);
  // Keys longer than eight bytes with one head: in order of the rest.
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    bool tails = records[i].long_key();
    while (j < n && records[j].head == records[i].head) tails |= records[j++].long_key();
    if (tails && j - i > 1) std::sort(records + i, records + j, by_key);
    i = j;
  }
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
    return {tails() + r.offset(), r.length() - 8};
  }
  // Makes room for the key's record; false when it is over the limits.
  bool fits(std::string_view key) {
    return record_space.make_room((count + 1) * sizeof(Record)) &&
           tail_space.make_room(tail_size + (key.size() > 8 ? key.size() - 8 : 0));
  }
  Record make(std::string_view key, std::uint64_t entry) {
    Record r{head_of(key), static_cast<std::uint32_t>(entry),
             static_cast<std::uint32_t>(key.size()) << Record::kOffsetBits};
    if (key.size() > 8) {
      r.tail |= static_cast<std::uint32_t>(tail_size + 1);
      std::memcpy(tails() + tail_size, key.data() + 8, key.size() - 8);
      tail_size += key.size() - 8;
    }
    return r;
  }
  bool same_key(const Record& a, const Record& b) const {
    if (a.head != b.head || a.length() != b.length()) return false;
    return !a.long_key() || tail(a) == tail(b);
  }
  bool key_less(const Record& a, const Record& b) const {
    if (a.head != b.head) return a.head < b.head;
    if (!a.long_key() || !b.long_key()) return a.length() < b.length();
    return tail(a) < tail(b);
  }
  // Whether key `k` begins with key `p`.
  bool begins_with(const Record& k, const Record& p) const {
    const std::size_t lp = p.length();
    if (lp == 0) return true;
    if (k.length() < lp) return false;
    if (lp <= 8) {
      const std::uint64_t mask = ~std::uint64_t{0} << (64 - 8 * lp);
      return ((k.head ^ p.head) & mask) == 0;
    }
    return k.head == p.head && tail(k).starts_with(tail(p));
  }
};

HiddenEntryFinder::HiddenEntryFinder(std::size_t budget_bytes)
    : budget_(std::min<std::size_t>(budget_bytes, Record::kOffsetMask)),
      first_(std::make_unique<Store>(budget_, budget_)),
      per_bucket_(kBuckets),
      tail_bytes_(kBuckets),
      first_entry_(kNone) {
  std::fill(std::begin(first_of_byte_), std::end(first_of_byte_), kNone);
}

HiddenEntryFinder::~HiddenEntryFinder() = default;

void HiddenEntryFinder::count(std::string_view key, std::uint64_t entry) {
  const std::size_t bucket = bucket_of(key);
  ++per_bucket_[bucket];
  if (key.size() > 8) tail_bytes_[bucket] += key.size() - 8;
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
  while (store.count * sizeof(Record) + store.tail_size >= budget_ || !store.fits(key)) {
    give_up_highest_buckets(store);
    // Giving up the lowest bucket too ends the first reading's store.
    if (!first_ || bucket_of(key) >= store.end_bucket) return;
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
  // At least one bucket goes each time, so giving up again and again comes to an end.
  store.end_bucket = std::min(end, store.end_bucket - 1);
  end = store.end_bucket;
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
    if (!r.long_key()) continue;
    const std::size_t bytes = r.length() - 8;
    std::memmove(store.tails() + tail_size, store.tails() + r.offset(), bytes);
    r.tail = (r.tail & ~Record::kOffsetMask) | static_cast<std::uint32_t>(tail_size + 1);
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
  // Into bucket order by the first byte, then each part by the second: 256 places to fill at a
  // time keep the moves within what the caches hold.
  by_byte(records, store.count, 56);
  std::size_t part = 0;
  while (part < store.count) {
    const std::uint64_t first = records[part].head >> 56;
    std::size_t end = part;
    while (end < store.count && (records[end].head >> 56) == first) ++end;
    by_byte(records + part, end - part, 48);
    part = end;
  }
  std::vector<Record> scratch;
  std::size_t begin = 0;
  for (const std::size_t end : ends) {
    sort_bucket(records + begin, end - begin, scratch, budget_,
                [&store](const Record& a, const Record& b) { return store.key_less(a, b); });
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
    for (std::size_t k = i + 1; k < j; ++k) {
      earliest = std::min<std::uint64_t>(earliest, records[k].entry);
    }
    const std::size_t length = key.length();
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
      // Most words lie outside this pass's buckets, as the typable part of their first two bytes
      // (the first two bytes of their key) tells before the rest is looked at.
      const std::size_t bucket = bucket_of(typable_key(word.substr(0, 2)));
      if (bucket < store.first_bucket || bucket >= store.end_bucket) return;
      const std::string_view key = typable_key(word);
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
