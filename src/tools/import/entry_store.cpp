// The compact store, the sort and the merge.
#include "tools/import/entry_store.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "datafiles/data_files.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::tools {
namespace {

// Keeps imported entries as length-prefixed records in large strings and hands them on sorted,
// grouped or merged. Records are appended by add and found again by handles; ordered_entries
// arranges those handles so that entries with one typed key lie together. Groups cuts that order
// into runs, and emit_entries or emit_senses passes each run to the caller's function, joined into
// one meaning or as separate senses. Words and senses travel as views into the blocks, so the
// store must outlive their use.
constexpr std::size_t kBlock = std::size_t{16} << 20;
constexpr std::size_t kHeader = 2 * sizeof(std::uint32_t);

std::string_view typed_key(std::string_view word) {
  return word.substr(0, datafiles::kTypedLetters);
}

}  // namespace

// A record is never split over two blocks: when the last one lacks room for header, word and
// meaning together, a new one is begun. Appending thus stays within the reserved capacity and
// never moves a block's bytes. An entry larger than 16 MiB gets a block reserved for its full
// size.
void EntryStore::add(std::string_view word, std::string_view meaning) {
  const std::size_t size = kHeader + word.size() + meaning.size();
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlock, size));
  }
  std::string& block = blocks_.back();
  // A word of 3 bytes with a meaning of 10 takes 8 + 3 + 10 = 21 bytes, so the next record begins
  // 21 bytes further on.
  const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(word.size()),
                                  static_cast<std::uint32_t>(meaning.size())};
  block.append(reinterpret_cast<const char*>(sizes), kHeader);
  block.append(word);
  block.append(meaning);
  ++count_;
}

// The upper 32 bits of a handle choose the block and the lower 32 give the byte offset of the
// record: 0x0000000200000015 is offset 21 in the third block. Nothing is checked here, so the
// handle must come from handles() of this same store.
std::string_view EntryStore::word(Handle handle) const {
  const std::string& block = blocks_[handle >> 32];
  const std::size_t at = handle & 0xFFFFFFFF;
  std::uint32_t size;
  // Records are packed without padding, so a size can begin at an odd offset; copying it out
  // avoids a misaligned read.
  std::memcpy(&size, block.data() + at, sizeof size);
  return std::string_view(block).substr(at + kHeader, size);
}

std::string_view EntryStore::meaning(Handle handle) const {
  const std::string& block = blocks_[handle >> 32];
  const std::size_t at = handle & 0xFFFFFFFF;
  std::uint32_t sizes[2];
  std::memcpy(sizes, block.data() + at, sizeof sizes);
  return std::string_view(block).substr(at + kHeader + sizes[0], sizes[1]);
}

// No index is kept: the walk steps from header to header by the stored sizes and ends exactly at
// the block's end, because add appends whole records. The handles come out in rising order, on
// which collect_senses relies.
std::vector<EntryStore::Handle> EntryStore::handles() const {
  std::vector<Handle> all;
  all.reserve(static_cast<std::size_t>(count_));
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const std::string& block = blocks_[b];
    for (std::size_t at = 0; at < block.size();) {
      all.push_back((static_cast<Handle>(b) << 32) | at);
      std::uint32_t sizes[2];
      std::memcpy(sizes, block.data() + at, sizeof sizes);
      at += kHeader + sizes[0] + sizes[1];
    }
  }
  return all;
}

namespace {

struct SenseHash {
  std::size_t operator()(const MergedSense& sense) const {
    const std::hash<std::string_view> hash;
    // Both fields are hashed because equality compares both; the factor keeps a swapped word and
    // meaning from adding up to the same hash.
    return hash(sense.word) * 31 + hash(sense.meaning);
  }
};

// The senses of a group's entries in source order, repeats left out; `word` is the group's word.
void collect_senses(const EntryStore& store, std::vector<EntryStore::Handle>& members,
                    std::string_view word, MergeCounts& counts, std::vector<MergedSense>& senses) {
  senses.clear();
  // The group's word is the word of its first member, so a lone entry has no word of its own to
  // show and cannot repeat another.
  if (members.size() == 1) {
    senses.push_back({{}, store.meaning(members.front())});
    return;
  }
  std::sort(members.begin(), members.end());  // handles grow in the order entries were added
  std::unordered_set<MergedSense, SenseHash> seen;
  for (const EntryStore::Handle member : members) {
    const std::string_view own = store.word(member);
    // The word is emptied before the comparison, so two entries are repeats only when word and
    // meaning both agree. In a group named "abc", the entries "abc" and "abcd" with the same
    // meaning stay two senses.
    const MergedSense sense{own == word ? std::string_view{} : own, store.meaning(member)};
    if (!seen.insert(sense).second) {
      ++counts.duplicates;
      continue;
    }
    senses.push_back(sense);
  }
  // Repeats alone do not make a merge. Three entries of which two are equal give merged 1,
  // merged_sources 3 and duplicates 1; three equal ones give only duplicates 2.
  if (senses.size() > 1) {
    ++counts.merged;
    counts.merged_sources += members.size();
  }
}

// One merged meaning from the entries of a group, in source order; `word` is the group's word.
void merge_group(const EntryStore& store, std::vector<EntryStore::Handle>& members,
                 std::string_view word, MergeStyle style, MergeCounts& counts,
                 std::string& meaning) {
  std::vector<MergedSense> senses;
  collect_senses(store, members, word, counts, senses);
  meaning.clear();
  std::size_t kept = 0;
  std::string piece;
  for (const MergedSense& sense : senses) {
    piece.clear();
    // Two senses x and y become "1. x 2. y" when numbered and "x; y" when joined. The separator is
    // part of the piece, so it counts towards the length tested below.
    if (kept > 0) piece = style == MergeStyle::kNumbered ? " " : "; ";
    if (style == MergeStyle::kNumbered && senses.size() > 1) piece += std::to_string(kept + 1) + ". ";
    if (!sense.word.empty()) {
      piece.append(sense.word);  // a longer word whose first typed letters are the same
      piece += ": ";
    }
    piece.append(sense.meaning);
    // A sense that does not fit is left out whole; the first is kept (and cut) regardless.
    if (kept > 0 && meaning.size() + piece.size() > fieldfile::kMaxFieldLength) break;
    meaning += piece;
    ++kept;
  }
  // Five senses of which three fit add 1 to cut and 2 to senses_cut.
  if (kept < senses.size()) {
    ++counts.cut;
    counts.senses_cut += senses.size() - kept;
  }
}

}  // namespace

std::vector<EntryStore::Handle> ordered_entries(const EntryStore& store,
                                                const OrderOptions& options) {
  std::vector<EntryStore::Handle> order = store.handles();
  const auto by_word = [&](EntryStore::Handle a, EntryStore::Handle b) {
    return store.word(a) < store.word(b);
  };
  const auto by_key = [&](EntryStore::Handle a, EntryStore::Handle b) {
    return typed_key(store.word(a)) < typed_key(store.word(b));
  };
  // Sorting by the whole word serves merging too: the key is the beginning of the word, so words
  // with equal keys end up next to each other. Both sorts are stable, which leaves equal elements
  // in source order.
  if (options.sort) {
    std::stable_sort(order.begin(), order.end(), by_word);
  } else if (options.merge != MergeStyle::kNone) {
    std::stable_sort(order.begin(), order.end(), by_key);
  }
  return order;
}

namespace {

// The entries of `order` (ordered_entries) that are written as one: when merging, those that
// only the same first typed letters reach; else each alone. Unsorted, a group goes where its
// first entry was.
class Groups {
 public:
  // Only neighbours are compared, so the order must come from ordered_entries with the same
  // options. Store and order are held by reference and must outlive the object.
  Groups(const EntryStore& store, const std::vector<EntryStore::Handle>& order,
         const OrderOptions& options)
      : store_(store), order_(order) {
    for (std::size_t i = 0; i < order_.size();) {
      const std::string_view key = typed_key(store.word(order_[i]));
      std::size_t j = i + 1;
      while (options.merge != MergeStyle::kNone && j < order_.size() &&
             typed_key(store.word(order_[j])) == key) {
        ++j;
      }
      // A run covers the places from i up to but not including j. Its sort value is the handle of
      // its first entry when unsorted, which the stable sort by key has made the earliest one
      // added.
      groups_.push_back({options.sort ? i : order_[i], i, j});
      i = j;
    }
    if (!options.sort) {
      std::sort(groups_.begin(), groups_.end(),
                [](const Group& a, const Group& b) { return a.first < b.first; });
    }
  }
  std::size_t size() const { return groups_.size(); }
  std::string_view word(std::size_t g) const { return store_.word(order_[groups_[g].begin]); }
  // The returned vector is a shared copy that the next call overwrites. Callers may reorder it, as
  // collect_senses does, without disturbing the order itself.
  std::vector<EntryStore::Handle>& members(std::size_t g) {
    members_.assign(order_.begin() + static_cast<std::ptrdiff_t>(groups_[g].begin),
                    order_.begin() + static_cast<std::ptrdiff_t>(groups_[g].end));
    return members_;
  }

 private:
  struct Group {
    EntryStore::Handle first;
    std::size_t begin;
    std::size_t end;
  };
  const EntryStore& store_;
  const std::vector<EntryStore::Handle>& order_;
  std::vector<Group> groups_;
  std::vector<EntryStore::Handle> members_;
};

}  // namespace

void emit_entries(const EntryStore& store, const OrderOptions& options, MergeCounts& counts,
                  const std::function<void(std::string_view word, std::string& meaning)>& take) {
  const bool cases = options.sort && options.cases.any();
  const std::vector<EntryStore::Handle> order = ordered_entries(store, options);
  std::string meaning;
  // Without merging or added case entries there is nothing to group. The meaning is still copied,
  // since the receiver may change the string it is given.
  if (options.merge == MergeStyle::kNone && !cases) {
    for (const EntryStore::Handle h : order) {
      meaning.assign(store.meaning(h));
      take(store.word(h), meaning);
    }
    return;
  }
  Groups groups(store, order, options);
  const auto word_of = [&](std::size_t g) { return groups.word(g); };
  const auto meaning_of = [&](std::size_t g, MergeCounts& into) {
    std::vector<EntryStore::Handle>& members = groups.members(g);
    // When not merging, each run has one entry, so merge_group is reached only with a joined or
    // numbered style.
    if (members.size() == 1) {
      meaning.assign(store.meaning(members.front()));
    } else {
      merge_group(store, members, word_of(g), options.merge, into, meaning);
    }
  };
  // An added entry's meaning is made again from its real entry's sources rather than kept from
  // when the real entry was written, so no copy is held; it is counted with the real entry only.
  MergeCounts counted_already;
  std::string copy;
  with_case_entries(groups.size(), word_of, cases ? options.cases : CaseOptions{}, counts.cases,
                    [&](std::size_t g, std::optional<std::string_view> added_word) {
                      if (!added_word) {
                        meaning_of(g, counts);
                        take(word_of(g), meaning);
                        return;
                      }
                      meaning_of(g, counted_already);
                      copy_meaning_for_case_entry(word_of(g), meaning, copy);
                      take(*added_word, copy);
                    });
}

void emit_senses(const EntryStore& store, const std::vector<EntryStore::Handle>& order,
                 const OrderOptions& options, MergeCounts& counts, const SenseSink& take) {
  Groups groups(store, order, options);
  const bool cases = options.sort && options.cases.any();
  // Refilled for every entry handed over, so the receiver must not keep a reference to it after
  // returning.
  std::vector<MergedSense> senses;
  MergeCounts counted_already;
  with_case_entries(groups.size(), [&](std::size_t g) { return groups.word(g); },
                    cases ? options.cases : CaseOptions{}, counts.cases,
                    [&](std::size_t g, std::optional<std::string_view> added_word) {
                      collect_senses(store, groups.members(g), groups.word(g),
                                     added_word ? counted_already : counts, senses);
                      take(g, groups.word(g), senses, added_word);
                    });
}

}  // namespace lexideck::tools
