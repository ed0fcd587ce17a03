// Synthetic dictionaries: pseudo-words from a fixed seed, so every run writes the same file.
#include "dictionary_generator.hpp"

#include <filesystem>
#include <fstream>
#include <random>

namespace lexideck::bench {
namespace {

// Both bounds are inclusive. Each call draws one length and then one number per letter from the
// shared engine, so adding or reordering calls changes every word after them.
std::string pseudo_word(std::mt19937_64& random, int min_length, int max_length) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
  std::uniform_int_distribution<int> length(min_length, max_length);
  std::uniform_int_distribution<int> letter(0, 25);
  std::string word(static_cast<std::size_t>(length(random)), 'a');
  for (char& c : word) c = kLetters[letter(random)];
  return word;
}

}  // namespace

GeneratedDictionary generate_dictionary(const std::string& path, std::uint64_t target_bytes) {
  GeneratedDictionary result;
  result.path = path;
  result.last_word = "zzzlastentryword";
  result.last_meaning = "the very last meaning, found at the end";
  const std::string last_line = result.last_word + ",\"" + result.last_meaning + "\"\r\n";

  std::mt19937_64 random(20261222);
  std::string buffer;
  buffer.reserve(1 << 20);
  std::ofstream out(path + ".tmp", std::ios::binary);
  std::uint64_t written = 0;
  // `written` grows only when the buffer is flushed, so the loop can end only just after a flush:
  // a target of 1000 bytes still gives a file of about 1 MiB.
  while (written + last_line.size() < target_bytes) {
    // Words begin with a-y, so none begins with the last word.
    std::string word = pseudo_word(random, 3, 14);
    if (word[0] == 'z') word[0] = 'y';
    buffer += word;
    buffer += ',';
    // The count is taken before this entry is added, so entries 0, 10, 20 and so on are quoted.
    if (result.entries % 10 == 0) {
      buffer += '"';
      buffer += pseudo_word(random, 4, 12);
      buffer += ", ";
      buffer += pseudo_word(random, 4, 30);
      buffer += '"';
    } else {
      buffer += pseudo_word(random, 4, 20);
      buffer += ' ';
      buffer += pseudo_word(random, 3, 40);
    }
    buffer += "\r\n";
    ++result.entries;
    // The longest line is 14 + 1 + 20 + 1 + 40 + 2 = 78 bytes, so flushing within 256 bytes of the
    // reserved 1 MiB keeps the buffer from reallocating.
    if (buffer.size() > (1 << 20) - 256) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      written += buffer.size();
      buffer.clear();
    }
  }
  buffer += last_line;
  ++result.entries;
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  written += buffer.size();
  out.close();
  // The final name appears only after the file is closed; a run cut short leaves just the .tmp
  // file.
  std::filesystem::rename(path + ".tmp", path);
  result.bytes = written;
  return result;
}

}  // namespace lexideck::bench
