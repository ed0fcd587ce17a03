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

// A sense of a merged entry: the member's own word when it is not the entry's, and its meaning.
struct Sense {
  std::string_view word;
  std::string_view meaning;
  bool operator==(const Sense&) const = default;
};

struct SenseHash {
  std::size_t operator()(const Sense& sense) const {
    const std::hash<std::string_view> hash;
    return hash(sense.word) * 31 + hash(sense.meaning);
  }
};

// One merged meaning from the entries of a group, in source order; `word` is the group's word.
void merge_group(const EntryStore& store, std::vector<EntryStore::Handle>& members,
                 std::string_view word, MergeStyle style, MergeCounts& counts,
                 std::string& meaning) {
  std::sort(members.begin(), members.end());  // handles grow in the order entries were added
  std::vector<Sense> senses;
  std::unordered_set<Sense, SenseHash> seen;
  for (const EntryStore::Handle member : members) {
    const std::string_view own = store.word(member);
    const Sense sense{own == word ? std::string_view{} : own, store.meaning(member)};
    if (!seen.insert(sense).second) {
      ++counts.duplicates;
      continue;
    }
    senses.push_back(sense);
  }
  meaning.clear();
  if (senses.size() > 1) {
    ++counts.merged;
    counts.merged_sources += members.size();
  }
  std::size_t kept = 0;
  std::string piece;
  for (const Sense& sense : senses) {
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

void emit_entries(const EntryStore& store, const OrderOptions& options, MergeCounts& counts,
                  const std::function<void(std::string_view word, std::string& meaning)>& take) {
  std::vector<EntryStore::Handle> order = store.handles();
  std::string meaning;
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
  const bool cases = options.sort && options.cases.any();
  if (options.merge == MergeStyle::kNone && !cases) {
    for (const EntryStore::Handle h : order) {
      meaning.assign(store.meaning(h));
      take(store.word(h), meaning);
    }
    return;
  }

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
    while (options.merge != MergeStyle::kNone && j < order.size() &&
           typed_key(store.word(order[j])) == key) {
      ++j;
    }
    groups.push_back({options.sort ? i : order[i], i, j});
    i = j;
  }
  if (!options.sort) {
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.first < b.first; });
  }
  std::vector<EntryStore::Handle> members;
  const auto word_of = [&](std::size_t g) { return store.word(order[groups[g].begin]); };
  const auto meaning_of = [&](std::size_t g, MergeCounts& into) {
    const Group& group = groups[g];
    if (group.end - group.begin == 1) {
      meaning.assign(store.meaning(order[group.begin]));
    } else {
      members.assign(order.begin() + static_cast<std::ptrdiff_t>(group.begin),
                     order.begin() + static_cast<std::ptrdiff_t>(group.end));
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

}  // namespace lexideck::tools
