// Counting a source's characters and weighing the code pages by them.
#include "tools/import/page_choice.hpp"

#include <algorithm>
#include <array>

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

void CharacterTally::add(std::string_view utf8) {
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
  }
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
        choice.lost.emplace_back(character, count);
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
  const bool none_holds = std::none_of(choice.lost.begin(), choice.lost.end(),
                                       [](const auto& l) { return some_page_holds(l.first); });
  std::string text = "no code page holds the letters of this source: even code page " +
                     std::to_string(choice.page->number()) + ", the one that holds most, would write " +
                     count_of(choice.replaced, "character", "characters") + " of " +
                     std::to_string(choice.letters) + " letters as '?'; ";
  text += none_holds ? "letters no page holds: "
                     : "letters it lacks (no one page holds them together with the rest): ";
  text += listing(choice.lost) + " (" +
          count_of(choice.lost.size(), "different character", "different characters") + ")";
  return text;
}

}  // namespace lexideck::tools
