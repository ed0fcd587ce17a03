// Counting and reporting the values whose letters were lost to '?'.
#include "tools/import/lost_letters_tally.hpp"

#include <ostream>

#include "charset/cp437.hpp"
#include "tools/check/lost_letters.hpp"
#include "tools/check/problems.hpp"
#include "tools/import/cp437.hpp"

namespace lexideck::tools {
namespace {

// Decides which converted values count as lost and turns the counts into warnings. The word and
// meaning methods hand each value to add, which counts it only when the conversion replaced
// something and lost_letters agrees, and builds its example text at once. Words and meanings have
// separate tallies but share one page. The public report prints a line for each tally that counted
// anything, then one closing line if either did.
constexpr std::size_t kExamples = 3;

}  // namespace

// Each pass takes a whole character off the front, so n counts characters, not bytes. The limit is
// tested only while text remains: with a limit of 3, abc is shown whole and abcd becomes abc...
// inside the quotes.
std::string shown_source_text(std::string_view utf8, std::size_t limit) {
  std::string text = "\"";
  for (std::size_t n = 0; !utf8.empty(); ++n) {
    if (n == limit) {
      text += "...";
      break;
    }
    const char32_t c = charset::take_utf8(utf8);
    const bool plain = c >= 0x20 && c < 0x7F;
    charset::append_utf8(text, plain || is_visible_beyond_ascii(c) ? c : 0xFFFD);
  }
  return text + "\"";
}

void LostLetterTally::add(Found& found, std::string_view source, std::string_view written,
                          std::uint64_t replaced, std::uint64_t line) {
  // Only what the conversion itself lost: a source may hold question marks of its own.
  if (replaced == 0 || !lost_letters(*page_, written)) return;
  // The count is read before it goes up, so only the first value sees 0 and leaves its line
  // number.
  if (found.count++ == 0) found.first_line = line;
  if (found.examples.size() < kExamples) {
    found.examples.push_back(shown_source_text(source) + " as " + shown_value(written, 30));
  }
}

void LostLetterTally::word(std::string_view source, std::string_view written,
                           std::uint64_t replaced, std::uint64_t line) {
  add(words_, source, written, replaced, line);
}

void LostLetterTally::meaning(std::string_view source, std::string_view written,
                              std::uint64_t replaced, std::uint64_t line) {
  add(meanings_, source, written, replaced, line);
}

void LostLetterTally::report(std::ostream& err, std::string_view prefix, const Found& found,
                             std::string_view what, const charset::CodePage& page) const {
  if (found.count == 0) return;
  err << prefix << "warning: " << count_of(found.count, what, std::string(what) + "s")
      << " written mostly as '?', "
      << (page.number() == 437 ? std::string("the PC character set")
                               : "code page " + std::to_string(page.number()))
      << " lacking their letters (the first from line "
      << found.first_line << "): ";
  for (std::size_t i = 0; i < found.examples.size(); ++i) {
    err << (i > 0 ? ", " : "") << found.examples[i];
  }
  // Counting goes on after the examples are full: 5 values print 3 examples and then the dots.
  if (found.count > found.examples.size()) err << ", ...";
  err << '\n';
}

void LostLetterTally::report(std::ostream& err, std::string_view prefix) const {
  report(err, prefix, words_, "word", *page_);
  report(err, prefix, meanings_, "meaning", *page_);
  if (any()) {
    err << prefix << "warning: Lexideck cannot show this text; check reports every such value as "
                     "a problem\n";
  }
}

}  // namespace lexideck::tools
