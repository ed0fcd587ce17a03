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

// Writes (or reuses, when it is there with the same size) a dictionary of about `target_bytes`:
// CR LF line ends, every tenth meaning quoted with a comma inside.
GeneratedDictionary generate_dictionary(const std::string& path, std::uint64_t target_bytes);

}  // namespace lexideck::bench
