// Counting a source's characters and weighing the code pages by them.
#include "tools/import/page_choice.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "charset/cp437.hpp"
#include "charset/transliteration.hpp"
#include "tools/check/problems.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/reversal.hpp"

namespace lexideck::tools {
namespace {

// The page a tie goes to: the PC's own, then Western Europe, Central Europe, Cyrillic, Greek,
// Turkish, Baltic, and the rest.
constexpr std::array kPreference{437, 850, 852, 866, 737, 857, 775, 855, 865, 861, 860, 863, 869};

std::size_t rank(int number) {
  const auto* it = std::find(kPreference.begin(), kPreference.end(), number);
  return static_cast<std::size_t>(it - kPreference.begin());
}

// The phonetic alphabet and its modifier letters: a pronunciation a source left in its words or
// meanings, written '?' in every page, is no language the set cannot hold.
bool is_phonetic(char32_t c) { return c >= 0x0250 && c <= 0x02FF; }

constexpr std::size_t kListed = 8;

std::string listing(const std::vector<std::pair<char32_t, std::uint64_t>>& lost) {
  std::string text;
  for (std::size_t i = 0; i < lost.size() && i < kListed; ++i) {
    if (i > 0) text += ", ";
    text += describe_character(lost[i].first) + " " + std::to_string(lost[i].second);
  }
  if (lost.size() > kListed) text += ", ...";
  return text;
}

bool some_page_holds(char32_t character) {
  for (const int number : charset::known_code_pages()) {
    if (charset::find_code_page(number)->from_unicode(character)) return true;
  }
  return false;
}


}  // namespace

std::uint32_t CharacterTally::lost_in_pages(char32_t character) {
  const auto [it, added] = lost_in_.try_emplace(character, 0);
  if (added && !is_phonetic(character) && !charset::is_combining_mark(character)) {
    const auto known = charset::known_code_pages();
    for (std::size_t i = 0; i < known.size(); ++i) {
      const auto kind =
          charset::plain_spelling(*charset::find_code_page(known[i]), character).kind;
      if (kind == charset::PlainSpelling::Kind::kReplaced) it->second |= 1u << i;
    }
  }
  return it->second;
}

void CharacterTally::add(std::string_view utf8) {
  ++values_;
  std::uint32_t lost = 0;
  while (!utf8.empty()) {
    const auto lead = static_cast<unsigned char>(utf8.front());
    if (lead < 0x80) {
      ascii_letters_ += (lead >= 'A' && lead <= 'Z') || (lead >= 'a' && lead <= 'z');
      utf8.remove_prefix(1);
      continue;
    }
    const char32_t c = charset::take_utf8(utf8);
    if (charset::is_combining_mark(c)) continue;  // joined to its letter where the page can
    ++counts_[c];
    ++beyond_ascii_;
    lost |= lost_in_pages(c);
  }
  for (std::size_t i = 0; lost != 0; ++i, lost >>= 1) lost_values_[i] += lost & 1;
}

void CharacterTally::add_source(const ImportOptions& options) {
  SourceOptions read = options.read;
  read.ascii_pronunciations_only = true;
  SourceNotes notes;
  read_source(options.source, read, notes, [&](SourceEntry& s) {
    add(s.word);
    add(s.meaning);
  });
}

PageChoice weigh_code_page(const CharacterTally& tally, const charset::CodePage& page) {
  PageChoice choice;
  choice.page = &page;
  choice.letters = tally.letters();
  choice.values = tally.values();
  const auto known = charset::known_code_pages();
  const auto at = std::find(known.begin(), known.end(), page.number());
  choice.lost_values = tally.values_lost_in(static_cast<std::size_t>(at - known.begin()));
  for (const auto& [character, count] : tally.counts()) {
    switch (charset::plain_spelling(page, character).kind) {
      case charset::PlainSpelling::Kind::kDirect:
        break;
      case charset::PlainSpelling::Kind::kSpelled:
        // Signs that pages lack are written the same plain way in all of them (typographic
        // quotes as "), so only letters tell the pages apart.
        if (charset::is_letter_of_some_page(character)) choice.spelled += count;
        break;
      case charset::PlainSpelling::Kind::kReplaced:
        choice.replaced += count;
        if (!is_phonetic(character)) choice.lost.emplace_back(character, count);
        break;
    }
  }
  std::sort(choice.lost.begin(), choice.lost.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  return choice;
}

PageChoice choose_code_page(const CharacterTally& tally) {
  // In the order of preference, a page is taken over the best so far only when it writes more
  // than one letter in 10,000 more exactly: Greek goes to 737 rather than to 869 for a few
  // letters with two accents, but French to 850 for its accented capitals.
  std::vector<int> order(charset::known_code_pages().begin(), charset::known_code_pages().end());
  std::stable_sort(order.begin(), order.end(),
                   [](int a, int b) { return rank(a) < rank(b); });
  const auto cost = [](const PageChoice& c) { return c.spelled + c.replaced; };
  PageChoice best;
  for (const int number : order) {
    PageChoice choice = weigh_code_page(tally, *charset::find_code_page(number));
    if (best.page == nullptr ||
        (cost(choice) < cost(best) && (cost(best) - cost(choice)) * 10000 > tally.letters())) {
      best = std::move(choice);
    }
  }
  return best;
}

std::string describe_choice(const PageChoice& choice) {
  std::string text = "code page " + std::to_string(choice.page->number());
  if (choice.spelled + choice.replaced == 0) {
    return text + " (it holds every letter of the source that a code page holds)";
  }
  text += " (the page that holds the source's letters best; of the letters it lacks, " +
          std::to_string(choice.spelled) + " written the nearest plain way";
  if (choice.replaced > 0) text += ", " + std::to_string(choice.replaced) + " as '?'";
  return text + ")";
}

std::string refusal_text(const PageChoice& choice) {
  std::vector<std::pair<char32_t, std::uint64_t>> held_by_none;
  std::copy_if(choice.lost.begin(), choice.lost.end(), std::back_inserter(held_by_none),
               [](const auto& l) { return !some_page_holds(l.first); });
  const auto total = [](const std::vector<std::pair<char32_t, std::uint64_t>>& letters) {
    std::uint64_t n = 0;
    for (const auto& l : letters) n += l.second;
    return n;
  };
  // Those no page holds, when they are the most of what is lost (Japanese); else what the best
  // page lacks, which other pages hold (Russian in a Greek page).
  const bool none_holds = total(held_by_none) * 2 > total(choice.lost);
  std::string text = "no code page holds the letters of this source: even code page " +
                     std::to_string(choice.page->number()) +
                     ", the one that holds most, would write " +
                     count_of(choice.replaced, "character", "characters") + " of " +
                     std::to_string(choice.letters) + " letters as '?', in " +
                     std::to_string(choice.lost_values) + " of " +
                     count_of(choice.values, "word and meaning", "words and meanings") + "; ";
  text += none_holds ? "letters no page holds: "
                     : "letters it lacks (no one page holds them together with the rest): ";
  const auto& listed = none_holds ? held_by_none : choice.lost;
  text += listing(listed) + " (" +
          count_of(listed.size(), "different character", "different characters") + ")";
  return text;
}

}  // namespace lexideck::tools
