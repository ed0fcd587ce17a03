// The hidden-entry finder: keys kept in one pool, sorted once, walked with a stack of prefixes.
#include "tools/check/hidden.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace lexideck::tools {
namespace {

std::uint32_t clamp32(std::uint64_t n) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

std::uint32_t HiddenEntryFinder::add(std::string_view word,
                                     const fieldfile::FieldPosition& position) {
  const std::size_t length = std::min(word.size(), kTypedWordLimit);
  const auto entry = static_cast<std::uint32_t>(entries_.size());
  entries_.push_back({pool_.size(), clamp32(position.line), clamp32(position.column),
                      static_cast<std::uint8_t>(length), word.size() > kTypedWordLimit});
  pool_.append(word.substr(0, length));
  return entry;
}

std::string_view HiddenEntryFinder::key(std::uint32_t entry) const {
  const Entry& e = entries_[entry];
  return std::string_view(pool_).substr(e.pool_offset, e.length);
}

fieldfile::FieldPosition HiddenEntryFinder::position(std::uint32_t entry) const {
  const Entry& e = entries_[entry];
  return {0, e.line, e.column};
}

std::vector<HiddenEntryFinder::Hidden> HiddenEntryFinder::find() const {
  // By key, then by file order. The first eight bytes of each key, as one big-endian number,
  // settle most comparisons without touching the pool (words hold no NUL byte, so padding a
  // short key with zeros keeps the order).
  struct Item {
    std::uint64_t head;
    std::uint32_t entry;
  };
  std::vector<Item> items(entries_.size());
  for (std::uint32_t i = 0; i < items.size(); ++i) {
    const std::string_view k = key(i);
    std::uint64_t head = 0;
    for (std::size_t b = 0; b < 8; ++b) {
      head = (head << 8) | (b < k.size() ? static_cast<unsigned char>(k[b]) : 0u);
    }
    items[i] = {head, i};
  }
  std::sort(items.begin(), items.end(), [this](const Item& a, const Item& b) {
    if (a.head != b.head) return a.head < b.head;
    const std::string_view ka = key(a.entry);
    const std::string_view kb = key(b.entry);
    if (ka.size() > 8 || kb.size() > 8) {
      const int c = ka.compare(kb);
      if (c != 0) return c < 0;
    } else if (ka.size() != kb.size()) {
      return ka.size() < kb.size();
    }
    return a.entry < b.entry;
  });
  std::vector<std::uint32_t> order(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) order[i] = items[i].entry;
  items.clear();
  items.shrink_to_fit();

  // In sorted order every key that begins with a text directly follows that text, so the keys
  // on the stack always form a chain, each the beginning of the one above it. A group (one key
  // and all its entries) is done when a key comes that it does not begin; by then its stack
  // entry holds the earliest entry among all keys that begin with it, which is the entry a
  // lookup of that key finds.
  struct Group {
    std::string_view key;
    std::size_t begin;  // range in `order`
    std::size_t end;
    std::uint32_t earliest;
  };
  std::vector<Group> stack;
  std::vector<Hidden> hidden;
  auto close_top = [&] {
    const Group group = stack.back();
    stack.pop_back();
    for (std::size_t i = group.begin; i < group.end; ++i) {
      if (order[i] != group.earliest) hidden.push_back({order[i], group.earliest});
    }
    if (!stack.empty()) stack.back().earliest = std::min(stack.back().earliest, group.earliest);
  };
  for (std::size_t i = 0; i < order.size();) {
    const std::string_view k = key(order[i]);
    std::size_t j = i + 1;
    while (j < order.size() && key(order[j]) == k) ++j;
    while (!stack.empty() && !k.starts_with(stack.back().key)) close_top();
    stack.push_back({k, i, j, order[i]});
    i = j;
  }
  while (!stack.empty()) close_top();

  std::sort(hidden.begin(), hidden.end(),
            [](const Hidden& a, const Hidden& b) { return a.entry < b.entry; });
  return hidden;
}

}  // namespace lexideck::tools
