// dictd databases: a .index of headwords, each with the offset and length (in base 64) of its
// definition in the .dict text, which may be compressed (.dict.dz).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/import/sources.hpp"

namespace lexideck::tools {

// dictd numbers offsets and lengths in base 64, most significant digit first.
std::optional<std::uint64_t> decode_base64_number(std::string_view digits);
// The digits decode_base64_number reads back as `n`, as dictfmt writes them.
std::string encode_base64_number(std::uint64_t n);

struct IndexLine {
  std::string_view headword;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

enum class IndexLineFault { kNone, kShape, kNumber };

// One line of an index (without its line end): headword, offset and length split by tabs; a
// fourth field (the headword as written, in some databases) is allowed.
IndexLineFault parse_index_line(std::string_view line, IndexLine& out);

// FreeDict and dictfmt begin a definition with its headword line: the word as spelled, then
// optionally its pronunciations (`/.../`, variants in parentheses) and grammar tags (`<...>`).
struct HeadwordLine {
  std::string_view word;
  std::string_view rest;  // what follows the word on the line: pronunciations, variants, tags
};
// nullopt when the line has nothing after the word that looks like pronunciations or tags.
std::optional<HeadwordLine> parse_headword_line(std::string_view line);

// The rest of a headword line without the pronunciations the PC character set cannot write as
// they are (a plain spelling would be another sound); `left_out` counts them.
std::string without_unwritable_pronunciations(std::string_view rest, std::uint64_t& left_out);
// The same for the page `options` names (or, with ascii_pronunciations_only, for plain ASCII).
std::string without_unwritable_pronunciations(std::string_view rest, std::uint64_t& left_out,
                                              const SourceOptions& options);

struct DictdDefinition {
  SourceEntry entry;
  bool from_headword_line = false;  // false: the index key is the word
  std::uint64_t pronunciations_left_out = 0;
};

// A definition as word and meaning. When its first line is the headword line, the word is taken
// from it as spelled and the rest of that line (pronunciations left out unless `keep`, tags) is
// the entry's note; the other lines, folded into one, are the meaning. A first line that
// is only the word counts as a headword line when it is the index key's word. Otherwise the index
// key is the word and the whole text the meaning. An empty meaning means no definition.
DictdDefinition fold_dictd_definition(std::string_view headword, std::string_view definition,
                                      const SourceOptions& options);
DictdDefinition fold_dictd_definition(std::string_view headword, std::string_view definition,
                                      bool keep_pronunciation = false);

struct DictdFiles {
  std::string index;
  std::string data;
};
// The .index and .dict(.dz) pair a source names: either file or their common stem.
DictdFiles find_dictd_files(const std::string& source);

void read_dictd(const std::string& source, const SourceOptions& options, SourceNotes& notes,
                const EntrySink& sink);

}  // namespace lexideck::tools
