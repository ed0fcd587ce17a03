// dictd databases: the .index of headwords with base-64 offsets into the .dict or .dict.dz text.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charset/cp437.hpp"
#include "tools/import/source_text.hpp"
#include "tools/import/sources.hpp"

namespace lexideck::tools {
namespace {

// A dictd text larger than this is refused rather than unpacked into memory.
constexpr std::uint64_t kMaxDictdText = std::uint64_t{2} << 30;

// dictd numbers offsets and lengths in base 64, most significant digit first.
std::optional<std::uint64_t> decode_base64_number(std::string_view digits) {
  static constexpr std::string_view kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto d = kDigits.find(c);
    if (d == std::string_view::npos) return std::nullopt;
    value = value * 64 + d;
  }
  return value;
}

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// The lines of a text, trimmed and joined by single blanks, empty ones dropped.
std::string fold_lines(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (!out.empty()) out += ' ';
    out.append(line);
  }
  return out;
}

// The headword line without its trailing pronunciation: "ABC-boek /a:be:se: buk/" -> "ABC-boek".
std::string_view without_pronunciation(std::string_view line) {
  if (line.size() >= 3 && line.back() == '/') {
    const auto open = line.rfind('/', line.size() - 2);
    if (open != std::string_view::npos && open > 0 && (line[open - 1] == ' ' || line[open - 1] == '\t')) {
      const std::string_view head = trim(line.substr(0, open));
      if (!head.empty()) return head;
    }
  }
  return line;
}

// What dictd's index keeps of a headword, near enough to compare: ASCII letters in lower case
// and digits; other ASCII and general punctuation (U+2000 to U+206F) dropped; the Latin letters
// with accents in lower case; anything else as it is.
std::string comparison_key(std::string_view utf8) {
  std::string key;
  while (!utf8.empty()) {
    const std::string_view before = utf8;
    const char32_t c = charset::take_utf8(utf8);
    const std::string_view bytes = before.substr(0, before.size() - utf8.size());
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') key += static_cast<char>(c + 32);
      else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += static_cast<char>(c);
      continue;
    }
    if (c >= 0x2000 && c <= 0x206F) continue;
    char32_t lower = c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) lower = c + 0x20;
    const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
      if (odd_upper ? (c % 2 == 1) : (c % 2 == 0)) lower = c + 1;
    }
    if (lower == c) {
      key.append(bytes);
    } else {
      charset::append_utf8(key, lower);
    }
  }
  return key;
}

bool is_database_entry(std::string_view headword) {
  return headword.starts_with("00database") || headword.starts_with("00-database");
}

std::string read_dictd_text(const std::string& path) {
  // gzread reads a plain .dict as it stands and a .dict.dz (gzip with a chunk table) unpacked.
  std::unique_ptr<gzFile_s, int (*)(gzFile)> file(::gzopen(path.c_str(), "rb"), ::gzclose);
  if (!file) throw SourceError(path + ": " + std::strerror(errno ? errno : ENOMEM));
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const int n = ::gzread(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      int code = 0;
      const char* message = ::gzerror(file.get(), &code);
      throw SourceError(path + ": " + (code == Z_ERRNO ? std::strerror(errno) : message));
    }
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > kMaxDictdText) {
      throw SourceError(path + ": the text is larger than 2 GiB");
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

struct DictdFiles {
  std::string index;
  std::string data;
};

DictdFiles find_dictd_files(const std::string& source) {
  DictdFiles files;
  std::string stem = source;
  if (source.ends_with(".index")) {
    stem = source.substr(0, source.size() - 6);
    files.index = source;
  } else if (source.ends_with(".dict.dz")) {
    stem = source.substr(0, source.size() - 8);
    files.data = source;
  } else if (source.ends_with(".dict")) {
    stem = source.substr(0, source.size() - 5);
    files.data = source;
  }
  if (files.index.empty()) files.index = stem + ".index";
  if (files.data.empty()) {
    files.data = file_exists(stem + ".dict.dz") ? stem + ".dict.dz" : stem + ".dict";
  }
  if (!file_exists(files.index)) throw SourceError(files.index + ": no such dictd index");
  if (!file_exists(files.data)) {
    throw SourceError(stem + ".dict.dz or " + stem + ".dict: no dictd text beside " + files.index);
  }
  return files;
}

}  // namespace

std::vector<SourceEntry> read_dictd(const std::string& source, SourceNotes& notes) {
  const DictdFiles files = find_dictd_files(source);
  notes.index_file = files.index;
  notes.data_file = files.data;
  const std::string index = read_whole_file(files.index);
  const std::string text = read_dictd_text(files.data);

  std::vector<SourceEntry> entries;
  std::string_view rest = without_byte_order_mark(index);
  for (std::uint64_t line = 1; !rest.empty(); ++line) {
    const auto end = rest.find('\n');
    std::string_view row = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (row.ends_with('\r')) row.remove_suffix(1);
    if (row.empty()) {
      ++notes.blank_lines;
      continue;
    }
    const auto tab1 = row.find('\t');
    const auto tab2 = tab1 == std::string_view::npos ? tab1 : row.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) {
      throw SourceError(at(files.index, line) +
                        "not a dictd index line (headword, offset and length, split by tabs)");
    }
    const std::string_view headword = row.substr(0, tab1);
    const auto tab3 = row.find('\t', tab2 + 1);
    const auto offset = decode_base64_number(row.substr(tab1 + 1, tab2 - tab1 - 1));
    const auto length = decode_base64_number(
        row.substr(tab2 + 1, tab3 == std::string_view::npos ? row.npos : tab3 - tab2 - 1));
    if (!offset || !length) throw SourceError(at(files.index, line) + "bad offset or length");
    if (*offset > text.size() || *length > text.size() - *offset) {
      throw SourceError(at(files.index, line) + "points past the end of " + files.data);
    }
    if (is_database_entry(headword)) {
      ++notes.database_entries;
      continue;
    }
    SourceEntry entry =
        fold_dictd_definition(headword, std::string_view(text).substr(*offset, *length));
    if (entry.meaning.empty()) {
      ++notes.without_definition;
      continue;
    }
    entry.line = line;
    entries.push_back(std::move(entry));
  }
  return entries;
}

SourceEntry fold_dictd_definition(std::string_view headword, std::string_view definition) {
  const auto end = definition.find('\n');
  const std::string_view first_line = trim(definition.substr(0, end));
  const std::string_view head = without_pronunciation(first_line);
  if (!head.empty() && comparison_key(head) == comparison_key(headword)) {
    const std::string_view rest =
        end == std::string_view::npos ? std::string_view{} : definition.substr(end + 1);
    return {std::string(head), fold_lines(rest), 0};
  }
  return {std::string(headword), fold_lines(definition), 0};
}

}  // namespace lexideck::tools
