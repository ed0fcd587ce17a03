// Which code page holds a source's letters best: every character of its words and meanings
// beyond ASCII counted (pronunciations left out), and each page the program knows weighed by
// how many of the letters it would have to write some other way. 437 wins when it holds them
// all; another page must write more than one letter in 10,000 more exactly than a page before it
// in the order of preference (437, 850, 852, 866, 737, 857, 775, 855, 865, 861, 860, 863, 869).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "charset/code_page.hpp"
#include "tools/import/import.hpp"

namespace lexideck::tools {

class CharacterTally {
 public:
  // One value: a word or a meaning.
  void add(std::string_view utf8);
  // Every character of the source's words and meanings, read as import reads it.
  void add_source(const ImportOptions& options);

  const std::unordered_map<char32_t, std::uint64_t>& counts() const { return counts_; }
  std::uint64_t letters() const { return ascii_letters_ + beyond_ascii_; }
  std::uint64_t values() const { return values_; }
  // The values that would hold a '?' for a letter of some script (not a sign of the phonetic
  // alphabet, which some sources leave in their words) in the page: by its place in
  // known_code_pages().
  std::uint64_t values_lost_in(std::size_t page_index) const { return lost_values_[page_index]; }

 private:
  // The pages (bit i: known_code_pages()[i]) that write a character as '?', for a character of
  // a script; 0 for the others.
  std::uint32_t lost_in_pages(char32_t character);

  std::unordered_map<char32_t, std::uint64_t> counts_;  // beyond ASCII
  std::unordered_map<char32_t, std::uint32_t> lost_in_;
  std::vector<std::uint64_t> lost_values_ =
      std::vector<std::uint64_t>(charset::known_code_pages().size());
  std::uint64_t ascii_letters_ = 0;
  std::uint64_t beyond_ascii_ = 0;
  std::uint64_t values_ = 0;
};

struct PageChoice {
  const charset::CodePage* page = nullptr;
  std::uint64_t values = 0;       // words and meanings
  std::uint64_t lost_values = 0;  // of them, those with a letter of a script written as '?'
  std::uint64_t letters = 0;    // ASCII letters and characters beyond ASCII
  std::uint64_t spelled = 0;    // letters written the nearest plain way in the page
  std::uint64_t replaced = 0;   // written as '?'
  // The letters of a script the page writes as '?' (not those of the phonetic alphabet), most
  // frequent first.
  std::vector<std::pair<char32_t, std::uint64_t>> lost;
  // More than one word or meaning in ten would have a letter of a script as '?': no page holds
  // this source.
  bool refused() const { return lost_values * 10 > values; }
};

PageChoice choose_code_page(const CharacterTally& tally);
// How the page `page` would write the tallied text.
PageChoice weigh_code_page(const CharacterTally& tally, const charset::CodePage& page);

// "code page 866 (it holds every letter of the source)" or "... (12 characters it lacks written
// plain, ...)": what the commands say of the page they chose.
std::string describe_choice(const PageChoice& choice);
// Why a source is refused: the letters no page holds, a few of them and their count.
std::string refusal_text(const PageChoice& choice);

}  // namespace lexideck::tools
