// Writes large synthetic dictionary files for the benchmarks.
#pragma once

#include <cstdint>
#include <string>

namespace lexideck::bench {

struct GeneratedDictionary {
  std::string path;
  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
  std::string last_word;     // the word of the last entry; no earlier word begins with it
  std::string last_meaning;  // its meaning as the reader returns it
};

enum class DictionaryShape {
  // Short words of a to y and meanings of up to 60 letters, every tenth quoted with a comma
  // inside: the benchmark's first shape, easy on a lookup's scan.
  plain,
  // As an import writes a real word list: words of any first letter (the last word's among
  // them) with CP437 letters, meanings of 20 to 400 characters, those with a comma quoted, some
  // with doubled quotes inside, and about one entry in 2,000 with a quoted field of 2 to 30 KB
  // holding CR LF inside the quotes.
  realistic,
};

const char* shape_name(DictionaryShape shape);

// Writes (or reuses, when it is there with the same size) a dictionary of about `target_bytes`
// with CR LF line ends.
GeneratedDictionary generate_dictionary(const std::string& path, std::uint64_t target_bytes,
                                        DictionaryShape shape = DictionaryShape::plain);

}  // namespace lexideck::bench
