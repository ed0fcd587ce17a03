// The hidden-entry finder: keys as 16-byte records, sorted by their first two bytes and then
// within each of those buckets, and walked from the last key to the first.
#include "tools/check/hidden.hpp"

#include <sys/mman.h>  // mremap: Linux

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>

namespace lexideck::tools {
namespace {

constexpr std::size_t kBuckets = std::size_t{1} << 16;  // the first two bytes of a key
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
  std::memcpy(&head, key.data(), std::min<std::size_t>(key.size(), 8));
  if constexpr (std::endian::native == std::endian::little) head = __builtin_bswap64(head);
  return head;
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
  explicit Store(std::size_t budget) : budget(budget), record_space(budget), tail_space(budget) {}

  std::size_t budget;  // for the records and their tails together
  Reserve record_space;
  Reserve tail_space;
  std::size_t count = 0;      // records held
  std::size_t tail_size = 0;  // bytes of `tails` used

  Record* records() const { return record_space.as<Record>(); }
  char* tails() const { return tail_space.as<char>(); }
  std::size_t bytes() const { return count * sizeof(Record) + tail_size; }

  std::string_view tail(const Record& r) const {
    return {tails() + r.offset(), r.length() - 8};
  }
  // Makes room for the key's record; false when it is over the budget.
  bool fits(std::string_view key) {
    const std::size_t tail_bytes = key.size() > 8 ? key.size() - 8 : 0;
    if ((count + 1) * sizeof(Record) + tail_size + tail_bytes > budget) return false;
    return record_space.make_room((count + 1) * sizeof(Record)) &&
           tail_space.make_room(tail_size + tail_bytes);
  }
  void add(std::string_view key, std::uint64_t entry) {
    Record r{head_of(key), static_cast<std::uint32_t>(entry),
             static_cast<std::uint32_t>(key.size()) << Record::kOffsetBits};
    if (key.size() > 8) {
      r.tail |= static_cast<std::uint32_t>(tail_size + 1);
      std::memcpy(tails() + tail_size, key.data() + 8, key.size() - 8);
      tail_size += key.size() - 8;
    }
    records()[count++] = r;
  }
  void key_into(const Record& r, std::string& key) const {
    key.resize(std::min<std::size_t>(r.length(), 8));
    for (std::size_t b = 0; b < key.size(); ++b) {
      key[b] = static_cast<char>((r.head >> (56 - 8 * b)) & 0xFF);
    }
    if (r.long_key()) key.append(tail(r));
  }
  std::string key_of(const Record& r) const {
    std::string key;
    key_into(r, key);
    return key;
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
  // The walk's order: higher keys first, and of one key the earlier entries first.
  bool walks_before(const Record& a, const Record& b) const {
    if (key_less(b, a)) return true;
    return !key_less(a, b) && a.entry < b.entry;
  }
  // Keeps the first `kept` records, their tails moved down: the records must be in the order
  // they were added, where each tail lies after the one before.
  void keep_first(std::size_t kept) {
    count = kept;
    std::size_t size = 0;
    for (std::size_t i = 0; i < count; ++i) {
      Record& r = records()[i];
      if (!r.long_key()) continue;
      const std::size_t bytes = r.length() - 8;
      std::memmove(tails() + size, tails() + r.offset(), bytes);
      r.tail = (r.tail & ~Record::kOffsetMask) | static_cast<std::uint32_t>(size + 1);
      size += bytes;
    }
    tail_size = size;
  }
};

// Where the walk is: the key it was at last, and for each beginning of it (by length), the
// earliest entry among the keys walked so far that begin with it. An entry kept at one length
// counts for every shorter beginning too, so moving on to a key that shares fewer characters
// folds the longer lengths into the length they share.
struct HiddenEntryFinder::Walk {
  Walk() { earliest.fill(kNone); }

  // The next key in the walk and the entries it has here, earliest first or in any order.
  template <typename Entries>
  void step(std::string_view key, const Entries& entries,
            const std::function<void(const Hidden&)>& found) {
    std::size_t shared = 0;
    if (started) {
      const std::size_t most = std::min(key.size(), previous.size());
      while (shared < most && key[shared] == previous[shared]) ++shared;
    }
    for (std::size_t l = shared + 1; l <= top; ++l) {
      earliest[shared] = std::min(earliest[shared], earliest[l]);
      earliest[l] = kNone;
    }
    top = shared;
    // The keys walked that begin with this one: those that share all of it.
    std::uint64_t first = kNone;
    for (std::size_t l = key.size(); l <= shared; ++l) first = std::min(first, earliest[l]);
    entries([&](std::uint64_t entry) { first = std::min(first, entry); });
    entries([&](std::uint64_t entry) {
      if (entry != first) found({entry, first});
    });
    earliest[key.size()] = std::min(earliest[key.size()], first);
    top = std::max(top, key.size());
    previous.assign(key);
    started = true;
  }

  std::array<std::uint64_t, kTypedWordLimit + 1> earliest;
  std::size_t top = 0;
  std::string previous;
  bool started = false;
};

HiddenEntryFinder::HiddenEntryFinder(std::size_t budget_bytes)
    // At least two of the longest records, at most what the records' offsets can reach.
    : budget_(std::clamp<std::size_t>(budget_bytes, 2 * (sizeof(Record) + kTypedWordLimit),
                                      Record::kOffsetMask)),
      first_(std::make_unique<Store>(budget_)),
      walk_(std::make_unique<Walk>()),
      bucket_bytes_(kBuckets) {}

HiddenEntryFinder::~HiddenEntryFinder() = default;

void HiddenEntryFinder::add(std::string_view word, std::uint64_t entry) {
  if (!first_ || entry >= std::numeric_limits<std::uint32_t>::max()) return;
  const std::string_view key = typable_key(word);
  bucket_bytes_[head_of(key) >> 48] += sizeof(Record) + (key.size() > 8 ? key.size() - 8 : 0);
  take(*first_, word, entry);
}

void HiddenEntryFinder::take(Store& store, std::string_view word, std::uint64_t entry) {
  // Entry numbers are kept in 32 bits: a file of four thousand million entries is not checked
  // beyond them.
  if (entry >= std::numeric_limits<std::uint32_t>::max()) return;
  // The key's head is the word's first eight bytes up to an Esc or Enter; most words of a
  // reading after the first lie outside its stretch, as the head alone tells.
  const std::uint64_t head = head_of(typable_key(word.substr(0, 8)));
  std::string_view key;
  const auto walks_before = [&](const Bound& bound) {
    if (head != bound.head) return head > bound.head;
    if (key.data() == nullptr) key = typable_key(word);
    const int order = key.compare(bound.key);
    return order > 0 || (order == 0 && entry < bound.entry);
  };
  if (from_ && walks_before(*from_)) return;  // walked in a stretch before
  if (until_ && !walks_before(*until_)) return;  // left for a stretch after
  key = typable_key(word);
  while (!store.fits(key)) {
    // Each time a record goes, or this one: at last it fits, as two of any size do.
    give_up_last(store, key, entry);
    if (!walks_before(*until_)) return;
  }
  store.add(key, entry);
}

void HiddenEntryFinder::give_up_last(Store& store, std::string_view key, std::uint64_t entry) {
  peak_bytes_ = std::max(peak_bytes_, store.bytes());
  Record* const records = store.records();
  std::string held;
  if (store.count < 2) {
    // Room for one record only: the one of the two that comes first in the walk stays.
    if (store.count == 1) {
      store.key_into(records[0], held);
      const int order = key.compare(held);
      if (order > 0 || (order == 0 && entry < records[0].entry)) {
        until_ = Bound{held, records[0].entry, records[0].head};
        store.keep_first(0);
        return;
      }
    }
    until_ = Bound{std::string(key), entry, head_of(key)};
    return;
  }
  // About the last quarter in the walk's order goes: the records from one that an even sample
  // puts at three quarters on, which a later stretch takes. The records kept stay in the order
  // they were added, so their tails can move down in that order.
  constexpr std::size_t kSample = 4096;
  std::vector<Record> sample;
  const std::size_t n = std::min(kSample, store.count);
  sample.reserve(n);
  for (std::size_t i = 0; i < n; ++i) sample.push_back(records[i * store.count / n]);
  const auto before = [&store](const Record& a, const Record& b) { return store.walks_before(a, b); };
  const auto pivot = sample.begin() + static_cast<std::ptrdiff_t>(n - std::max<std::size_t>(1, n / 4));
  std::nth_element(sample.begin(), pivot, sample.end(), before);
  Bound bound{store.key_of(*pivot), pivot->entry, pivot->head};
  const std::uint64_t head = pivot->head;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < store.count; ++i) {
    const Record& r = records[i];
    bool before;
    if (r.head != head) {  // most records: the first eight bytes tell
      before = r.head > head;
    } else {
      store.key_into(r, held);
      const int order = held.compare(bound.key);
      before = order > 0 || (order == 0 && r.entry < bound.entry);
    }
    if (before) records[kept++] = r;
  }
  until_ = std::move(bound);
  store.keep_first(kept);
}

void HiddenEntryFinder::search(Store& store, const std::function<void(const Hidden&)>& found) {
  peak_bytes_ = std::max(peak_bytes_, store.bytes());
  Record* const records = store.records();
  // Into order by the first byte, then each part by the second: 256 places to fill at a time
  // keep the moves within what the caches hold. Then each bucket of two bytes sorted whole.
  by_byte(records, store.count, 56);
  std::vector<Record> scratch;
  const auto by_key = [&store](const Record& a, const Record& b) { return store.key_less(a, b); };
  for (std::size_t part = 0; part < store.count;) {
    const std::uint64_t first = records[part].head >> 56;
    std::size_t end = part;
    while (end < store.count && (records[end].head >> 56) == first) ++end;
    by_byte(records + part, end - part, 48);
    for (std::size_t bucket = part; bucket < end;) {
      const std::uint64_t two = records[bucket].head >> 48;
      std::size_t bucket_end = bucket;
      while (bucket_end < end && (records[bucket_end].head >> 48) == two) ++bucket_end;
      sort_bucket(records + bucket, bucket_end - bucket, scratch, budget_, by_key);
      bucket = bucket_end;
    }
    part = end;
  }

  // From the last key to the first, each key with all its entries of this stretch at once.
  std::string key;
  for (std::size_t end = store.count; end > 0;) {
    std::size_t begin = end - 1;
    while (begin > 0 && store.same_key(records[begin - 1], records[end - 1])) --begin;
    store.key_into(records[begin], key);
    walk_->step(
        key,
        [&](const auto& each) {
          for (std::size_t i = begin; i < end; ++i) each(std::uint64_t{records[i].entry});
        },
        found);
    end = begin;
  }
}

void HiddenEntryFinder::find(const Replay& replay,
                             const std::function<void(const Hidden&)>& found) {
  passes_ = 1;
  if (first_) search(*first_, found);
  first_.reset();
  while (until_) {
    from_ = std::move(until_);
    until_.reset();
    // The buckets from the one this stretch begins in downwards, as many as fit (the first
    // counted whole, though part of it may have been walked): the stretch ends before the
    // lowest key of the next. A bucket over the budget alone is split as it is read.
    std::size_t bucket = static_cast<std::size_t>(from_->head >> 48);
    // A stretch before that ended at a bucket's lowest key took all of that bucket.
    if (from_->entry == kNone) --bucket;
    std::uint64_t bytes = bucket_bytes_[bucket];
    if (bytes <= budget_) {
      while (bucket > 0 && bytes + bucket_bytes_[bucket - 1] <= budget_) bytes += bucket_bytes_[--bucket];
      if (bucket > 0) {
        // The bucket's lowest key is its two bytes (one for a bucket of one-byte keys); every
        // entry of it comes before the bound, every key below it after.
        std::string lowest{static_cast<char>(bucket >> 8), static_cast<char>(bucket & 0xFF)};
        if ((bucket & 0xFF) == 0) lowest.pop_back();
        const std::uint64_t head = head_of(lowest);
        until_ = Bound{std::move(lowest), kNone, head};
      }
    }
    Store store(budget_);
    replay([&](std::string_view word, std::uint64_t entry) { take(store, word, entry); });
    search(store, found);
    ++passes_;
  }
}

}  // namespace lexideck::tools
