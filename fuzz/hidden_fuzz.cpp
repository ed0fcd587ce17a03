// Fuzzes check's hidden-entry finder: for words made of the input (few letters, Esc and Enter
// among them, lengths around the 8 and 29 where keys are stored differently) and a budget from
// tiny to all at once, the entries it finds hidden, and what each is found as, are exactly those
// of the plain rule: an earlier word begins with what can be typed of the entry's word.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/data_files.hpp"
#include "tools/check/hidden.hpp"

namespace {

using namespace lexideck;
using Pairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

Pairs by_rule(const std::vector<std::string>& words) {
  Pairs pairs;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view key = tools::typable_key(words[i]);
    for (std::size_t j = 0; j < i; ++j) {
      if (datafiles::entry_matches(words[j], key)) {
        pairs.emplace_back(i, j);
        break;
      }
    }
  }
  return pairs;
}

Pairs by_finder(const std::vector<std::string>& words, std::size_t budget) {
  tools::HiddenEntryFinder finder(budget);
  for (std::size_t i = 0; i < words.size(); ++i) finder.add(words[i], i);
  Pairs pairs;
  finder.find(
      [&](const tools::HiddenEntryFinder::Add& add) {
        for (std::size_t i = 0; i < words.size(); ++i) add(words[i], i);
      },
      [&](const tools::HiddenEntryFinder::Hidden& h) { pairs.emplace_back(h.entry, h.found_as); });
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the budget, the second the alphabet's size; each later byte is a letter
  // of it, or with its top bit set ends the word (its low bits a run of one letter to add first,
  // so long words with long common beginnings are cheap to reach).
  const std::size_t budget = std::size_t{16} << (data[0] % 24);
  static constexpr char kLetters[] = {'a', 'b', '\x1b', '\r', 'c', '\x82', 'z', 'A'};
  const std::size_t alphabet = 2 + data[1] % (sizeof kLetters - 1);
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 2; i < size && words.size() < 400; ++i) {
    const std::uint8_t byte = data[i];
    if (byte & 0x80) {
      if (!word.empty()) words.push_back(word);
      word.assign(byte & 0x1F, 'a');
    } else {
      word += kLetters[byte % alphabet];
    }
  }
  if (!word.empty()) words.push_back(word);
  if (by_finder(words, budget) != by_rule(words)) std::abort();
  return 0;
}
