// The compact store, the sort and the merge.
#include "tools/import/entry_store.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "datafiles/data_files.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::tools {
namespace {

constexpr std::size_t kBlock = std::size_t{16} << 20;
constexpr std::size_t kHeader = 2 * sizeof(std::uint32_t);

std::string_view typed_key(std::string_view word) {
  return word.substr(0, datafiles::kTypedLetters);
}

}  // namespace

void EntryStore::add(std::string_view word, std::string_view meaning) {
  const std::size_t size = kHeader + word.size() + meaning.size();
  if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < size) {
    blocks_.emplace_back();
    blocks_.back().reserve(std::max(kBlock, size));
  }
  std::string& block = blocks_.back();
  const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(word.size()),
                                  static_cast<std::uint32_t>(meaning.size())};
  block.append(reinterpret_cast<const char*>(sizes), kHeader);
  block.append(word);
  block.append(meaning);
  ++count_;
}

std::string_view EntryStore::word(Handle handle) const {
  const std::string& block = blocks_[handle >> 32];
  const std::size_t at = handle & 0xFFFFFFFF;
  std::uint32_t size;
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
    return hash(sense.word) * 31 + hash(sense.meaning);
  }
};

// The senses of a group's entries in source order, repeats left out; `word` is the group's word.
void collect_senses(const EntryStore& store, std::vector<EntryStore::Handle>& members,
                    std::string_view word, MergeCounts& counts, std::vector<MergedSense>& senses) {
  senses.clear();
  if (members.size() == 1) {
    senses.push_back({{}, store.meaning(members.front())});
    return;
  }
  std::sort(members.begin(), members.end());  // handles grow in the order entries were added
  std::unordered_set<MergedSense, SenseHash> seen;
  for (const EntryStore::Handle member : members) {
    const std::string_view own = store.word(member);
    const MergedSense sense{own == word ? std::string_view{} : own, store.meaning(member)};
    if (!seen.insert(sense).second) {
      ++counts.duplicates;
      continue;
    }
    senses.push_back(sense);
  }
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
  if (options.sort) {
    std::stable_sort(order.begin(), order.end(), by_word);
  } else if (options.merge != MergeStyle::kNone) {
    std::stable_sort(order.begin(), order.end(), by_key);
  }
  return order;
}

namespace {

// Each group of entries that only the same first typed letters reach, with its word, in the
// order asked for; unsorted, a group goes where its first entry was.
void visit_groups(
    const EntryStore& store, const std::vector<EntryStore::Handle>& order, bool sorted,
    const std::function<void(std::string_view word, std::vector<EntryStore::Handle>& members)>&
        visit) {
  // The groups, as where they begin and end in `order`; unsorted, they go where they first
  // appear (`first`, the handle of their earliest entry).
  struct Group {
    EntryStore::Handle first;
    std::size_t begin;
    std::size_t end;
  };
  std::vector<Group> groups;
  for (std::size_t i = 0; i < order.size();) {
    const std::string_view key = typed_key(store.word(order[i]));
    std::size_t j = i + 1;
    while (j < order.size() && typed_key(store.word(order[j])) == key) ++j;
    groups.push_back({sorted ? i : order[i], i, j});
    i = j;
  }
  if (!sorted) {
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.first < b.first; });
  }
  std::vector<EntryStore::Handle> members;
  for (const Group& group : groups) {
    members.assign(order.begin() + static_cast<std::ptrdiff_t>(group.begin),
                   order.begin() + static_cast<std::ptrdiff_t>(group.end));
    visit(store.word(order[group.begin]), members);
  }
}

}  // namespace

void emit_entries(const EntryStore& store, const OrderOptions& options, MergeCounts& counts,
                  const std::function<void(std::string_view word, std::string& meaning)>& take) {
  const std::vector<EntryStore::Handle> order = ordered_entries(store, options);
  std::string meaning;
  if (options.merge == MergeStyle::kNone) {
    for (const EntryStore::Handle h : order) {
      meaning.assign(store.meaning(h));
      take(store.word(h), meaning);
    }
    return;
  }
  visit_groups(store, order, options.sort, [&](std::string_view word, auto& members) {
    if (members.size() == 1) {
      meaning.assign(store.meaning(members.front()));
    } else {
      merge_group(store, members, word, options.merge, counts, meaning);
    }
    take(word, meaning);
  });
}

void emit_senses(const EntryStore& store, const std::vector<EntryStore::Handle>& order,
                 const OrderOptions& options, MergeCounts& counts, const SenseSink& take) {
  std::vector<MergedSense> senses;
  visit_groups(store, order, options.sort,
               [&](std::string_view word, auto& members) {
                 collect_senses(store, members, word, counts, senses);
                 take(word, senses);
               });
}

}  // namespace lexideck::tools
