// Fuzzes the dictd parsers: index lines (a parsed offset and length written again in base 64 read
// back the same, and the headword is the line up to its first tab), headword lines (the word and
// the rest are the line's own text, split by blanks before a '/' or '<'), pronunciations left out (only
// ever removes text, and removes nothing when it counts nothing) and whole definitions (one line
// of meaning, and a word whenever there is a meaning).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

#include "tools/import/dictd.hpp"

namespace {

using namespace lexideck::tools;

void check_index_line(std::string_view line) {
  IndexLine parsed;
  if (parse_index_line(line, parsed) != IndexLineFault::kNone) return;
  if (parsed.headword != line.substr(0, line.find('\t'))) std::abort();
  IndexLine again;
  const std::string written =
      std::string(parsed.headword) + "\t" + encode_base64_number(parsed.offset) + "\t" + encode_base64_number(parsed.length);
  if (parse_index_line(written, again) != IndexLineFault::kNone) std::abort();
  if (again.offset != parsed.offset || again.length != parsed.length) std::abort();
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void check_headword_line(std::string_view line) {
  const auto head = parse_headword_line(line);
  if (!head) return;
  if (head->word.empty() || head->rest.empty()) std::abort();
  if (is_blank(head->word.front()) || is_blank(head->word.back())) std::abort();
  if (head->rest.front() != '/' && head->rest.front() != '<') std::abort();
  // Both are views of the line, the word before the rest with only blanks between.
  const char* begin = line.data();
  const char* end = line.data() + line.size();
  if (head->word.data() < begin || head->rest.data() + head->rest.size() > end) std::abort();
  for (const char* p = head->word.data() + head->word.size(); p < head->rest.data(); ++p) {
    if (!is_blank(*p) && *p != '\r') std::abort();  // a stray CR is trimmed like a blank
  }
}

void check_pronunciations(std::string_view text) {
  std::uint64_t left_out = 0;
  const std::string kept = without_unwritable_pronunciations(text, left_out);
  if (kept.size() > text.size()) std::abort();
  if (left_out == 0 && kept != text) std::abort();
}

void check_definition(std::string_view headword, std::string_view definition, bool keep) {
  const DictdDefinition d = fold_dictd_definition(headword, definition, keep);
  if (d.entry.meaning.find('\n') != std::string::npos) std::abort();
  if (keep && d.pronunciations_left_out != 0) std::abort();
  if (!d.from_headword_line && d.entry.word != headword) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool keep = input.ConsumeBool();
  const std::string headword = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();
  check_index_line(text.substr(0, text.find('\n')));
  check_headword_line(text.substr(0, text.find('\n')));
  check_pronunciations(text);
  check_definition(headword, text, keep);
  return 0;
}
