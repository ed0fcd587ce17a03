// The words and meanings an import writes mostly as '?', because the PC character set lacks their
// letters (a Russian or Greek text): counted, the first few kept as the source spells them, and
// reported as a warning, since such a word can never be looked up as it is spelled and check
// reports each of them as a problem.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.hpp"

namespace lexideck::tools {

class LostLetterTally {
 public:
  // The values are written in `page`.
  explicit LostLetterTally(const charset::CodePage& page = charset::default_code_page())
      : page_(&page) {}

  // After a value is converted: its UTF-8 source, its CP437 form and how many characters of it
  // became '?'.
  void word(std::string_view source, std::string_view written, std::uint64_t replaced,
            std::uint64_t line);
  void meaning(std::string_view source, std::string_view written, std::uint64_t replaced,
               std::uint64_t line);

  bool any() const { return words_.count + meanings_.count > 0; }
  // "WHO: warning: ..." lines, one for the words and one for the meanings.
  void report(std::ostream& err, std::string_view prefix) const;

 private:
  struct Found {
    std::uint64_t count = 0;
    std::uint64_t first_line = 0;
    std::vector<std::string> examples;  // "дом" as "???", ready to print
  };
  void add(Found& found, std::string_view source, std::string_view written, std::uint64_t replaced,
           std::uint64_t line);
  void report(std::ostream& err, std::string_view prefix, const Found& found,
              std::string_view what, const charset::CodePage& page) const;

  const charset::CodePage* page_;
  Found words_, meanings_;
};

// UTF-8 source text as a report may show it, in double quotes: a character that would act on the
// terminal (a control, format or combining one) shown as U+FFFD, cut after `limit` characters.
std::string shown_source_text(std::string_view utf8, std::size_t limit = 30);

}  // namespace lexideck::tools
