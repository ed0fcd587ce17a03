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

// A word with now and then a letter of the PC character set (ä ö ü ß é è à ç ñ), any first
// letter.
std::string realistic_word(std::mt19937_64& random, int min_length, int max_length) {
  static constexpr unsigned char kAccented[] = {0x84, 0x94, 0x81, 0xE1, 0x82, 0x8A,
                                                0x85, 0x87, 0xA4, 0x8E, 0x99, 0x9A};
  std::string word = pseudo_word(random, min_length, max_length);
  for (char& c : word) {
    if (random() % 12 == 0) c = static_cast<char>(kAccented[random() % sizeof kAccented]);
  }
  return word;
}

void append_plain_entry(std::string& buffer, std::mt19937_64& random, std::uint64_t entry) {
  // Words begin with a-y, so none begins with the last word.
  std::string word = pseudo_word(random, 3, 14);
  if (word[0] == 'z') word[0] = 'y';
  buffer += word;
  buffer += ',';
  if (entry % 10 == 0) {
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
}

void append_realistic_entry(std::string& buffer, std::mt19937_64& random) {
  // Words of at most 14 letters: none begins with the last word, which is longer.
  buffer += realistic_word(random, 2, 14);
  buffer += ',';
  if (random() % 2000 == 0) {
    // A long quoted field, lines and all, as a meaning with its examples.
    const std::size_t length = 2048 + random() % (28 * 1024);
    buffer += '"';
    for (std::size_t start = buffer.size(); buffer.size() - start < length;) {
      buffer += realistic_word(random, 2, 12);
      buffer += random() % 9 == 0 ? "\r\n" : random() % 7 == 0 ? ", " : " ";
    }
    buffer += "\"\r\n";
    return;
  }
  const std::size_t length = 20 + random() % 381;
  const bool comma = random() % 4 == 0;   // quoted, as import quotes a meaning with a comma
  const bool doubled = !comma && random() % 20 == 0;  // "" inside an unquoted meaning
  std::string meaning = realistic_word(random, 1, 12);
  while (meaning.size() < length) {
    meaning += comma && random() % 6 == 0 ? ", " : " ";
    if (doubled && random() % 5 == 0) {
      meaning += "\"\"" + realistic_word(random, 2, 8) + "\"\"";
    } else {
      meaning += realistic_word(random, 1, 12);
    }
  }
  if (comma) {
    buffer += '"';
    buffer += meaning;
    buffer += '"';
  } else {
    buffer += meaning;
  }
  buffer += "\r\n";
}

}  // namespace

const char* shape_name(DictionaryShape shape) {
  return shape == DictionaryShape::realistic ? "realistic" : "plain";
}

GeneratedDictionary generate_dictionary(const std::string& path, std::uint64_t target_bytes,
                                        DictionaryShape shape) {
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
  while (written + buffer.size() + last_line.size() < target_bytes) {
    if (shape == DictionaryShape::realistic) {
      append_realistic_entry(buffer, random);
    } else {
      append_plain_entry(buffer, random, result.entries);
    }
    ++result.entries;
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
  std::filesystem::rename(path + ".tmp", path);
  result.bytes = written;
  return result;
}

}  // namespace lexideck::bench
