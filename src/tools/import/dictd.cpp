// dictd databases: index lines, headword lines and the definitions they point to.
#include "tools/import/dictd.hpp"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "charset/ascii.hpp"
#include "charset/cp437.hpp"
#include "fieldfile/file_names.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/text_input.hpp"

namespace lexideck::tools {
namespace {

// A dictd text larger than this is refused rather than unpacked into memory.
constexpr std::uint64_t kMaxDictdText = std::uint64_t{2} << 30;
// A first line longer than this is no headword line (FreeDict's longest are a few hundred bytes).
constexpr std::size_t kMaxHeadwordLine = 4096;

std::string at(std::string_view name, std::uint64_t line) {
  return std::string(name) + ":" + std::to_string(line) + ": ";
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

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
    // The last line may lack a line feed; npos + 1 would be 0, nothing would be removed and the
    // loop would not end.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) continue;
    if (!out.empty()) out += ' ';
    out.append(line);
  }
  return out;
}

// A headword line, with what the shape test asks of every place in it found in one pass each, so
// the test stays linear however the line is built.
class ItemScanner {
 public:
  // Fills next_slash_ and next_close_ from the back, so each place knows the first '/' or '>' at
  // or after it. The extra element at line.size() holds kNone, which lets item_end look at i + 1
  // even from the last character.
  explicit ItemScanner(std::string_view line)
      : line_(line), next_slash_(line.size() + 1), next_close_(line.size() + 1),
        paren_end_(line.size(), kNone), verdict_(line.size(), kUnknown) {
    next_slash_[line.size()] = next_close_[line.size()] = kNone;
    for (std::size_t i = line.size(); i-- > 0;) {
      next_slash_[i] = line[i] == '/' ? i : next_slash_[i + 1];
      next_close_[i] = line[i] == '>' ? i : next_close_[i + 1];
    }
    // The stack pairs each ')' with the nearest '(' still open: in "(a (b))" places 0 and 3 get
    // the ends 7 and 6. An unmatched '(' keeps kNone.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '(') open.push_back(i);
      if (line[i] == ')' && !open.empty()) {
        paren_end_[open.back()] = i + 1;
        open.pop_back();
      }
    }
  }

  // True when everything from `i` on is items split by blanks, the first a pronunciation or tags.
  bool items_to_end(std::size_t i) {
    // Parentheses may follow but not come first, so "cat (pet) /k/" splits before /k/ and "(pet)"
    // stays with the word. `i` must be inside the line.
    if (line_[i] != '/' && line_[i] != '<') return false;
    std::vector<std::size_t> path;
    bool verdict = false;
    for (;;) {
      // An earlier start that passed through here has settled the rest of the line. Without this,
      // a line of many tags would be walked again from each of them.
      if (verdict_[i] != kUnknown) {
        verdict = verdict_[i] == kYes;
        break;
      }
      path.push_back(i);
      const std::size_t end = item_end(i);
      // An item must be followed by a blank or the end of the line: "/a/b" fails because b touches
      // the closing slash.
      if (end == kNone || (end < line_.size() && !is_blank(line_[end]))) break;
      const auto next = end == line_.size() ? std::string_view::npos
                                            : line_.find_first_not_of(" \t", end);
      if (next == std::string_view::npos) {
        verdict = true;
        break;
      }
      i = next;
    }
    // The places on the path share one verdict, since each reaches the end exactly when the one
    // after it does.
    for (const std::size_t place : path) verdict_[place] = verdict ? kYes : kNo;
    return verdict;
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;
  static constexpr signed char kUnknown = -1, kNo = 0, kYes = 1;

  // The end of the item (pronunciation, tags or variants in parentheses) that begins at `i`.
  std::size_t item_end(std::size_t i) const {
    std::size_t close = kNone;
    switch (line_[i]) {
      case '/':
        close = next_slash_[i + 1];
        if (close == i + 1) {
          // "//eɪn//": a pronunciation between doubled slashes ends at the next two (or, where
          // a database lost one of them, "//bressaˈnone/", at the next one).
          const auto end = line_.find("//", i + 2);
          close = end != kNone ? end + 1 : next_slash_[i + 2 < line_.size() ? i + 2 : line_.size()];
        }
        break;
      case '<': close = next_close_[i + 1]; break;
      case '(': return paren_end_[i];
      default: return kNone;
    }
    return close == kNone ? kNone : close + 1;
  }

  std::string_view line_;
  std::vector<std::size_t> next_slash_, next_close_, paren_end_;
  std::vector<signed char> verdict_;
};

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
      const char lower = charset::ascii_lower(static_cast<char>(c));
      if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) key += lower;
      continue;
    }
    if (c >= 0x2000 && c <= 0x206F) continue;
    char32_t lower = c;
    // U+00D7 is the multiplication sign, set among capitals that lie 0x20 below their small
    // letters: U+00C9 É becomes U+00E9 é.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) lower = c + 0x20;
    // Most letter pairs from U+0100 on put the capital on the even number, as U+0100 Ā before
    // U+0101 ā. In these two ranges it is on the odd one: U+0141 Ł becomes U+0142 ł.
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

// True when the PC character set writes the text as it is: no character spelled the nearest
// plain way or written as '?' (so "/ete/" stays, and "/ðe/" would show as "/de/", another sound).
// A letter and a combining accent that make one PC letter count as written as they are.
// Single blanks, none just inside parentheses or before a comma, no empty "<>" or "()".
std::string tidy(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_blank(c)) {
      if (!out.empty() && out.back() != ' ' && out.back() != '(') out += ' ';
      continue;
    }
    if ((c == ')' || c == ',') && !out.empty() && out.back() == ' ') out.pop_back();
    // A bracket pair left empty goes together with the blank before it: "cat () n" is cut back to
    // "cat", and the next blank then gives "cat n".
    if ((c == '>' && !out.empty() && out.back() == '<') ||
        (c == ')' && !out.empty() && out.back() == '(')) {
      out.pop_back();
      while (!out.empty() && out.back() == ' ') out.pop_back();
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool is_database_entry(std::string_view headword) {
  return headword.starts_with("00database") || headword.starts_with("00-database");
}

std::string read_dictd_text(const std::string& path) {
  // gzread reads a plain .dict as it stands and a .dict.dz (gzip with a chunk table) unpacked.
  errno = 0;
  std::unique_ptr<gzFile_s, int (*)(gzFile)> file(::gzopen(path.c_str(), "rb"), ::gzclose);
  // gzopen can fail for lack of memory without setting errno; a value still 0 is then reported as
  // ENOMEM.
  if (!file) throw SourceError(path + ": " + std::strerror(errno ? errno : ENOMEM));
  std::string text;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const int n = ::gzread(file.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) {
      int code = 0;
      const char* message = ::gzerror(file.get(), &code);
      // Z_ERRNO means that the file system failed and errno has the reason; otherwise zlib's own
      // message is used, copied while the file that owns it is still open.
      throw SourceError(path + ": " + (code == Z_ERRNO ? std::strerror(errno) : message));
    }
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > kMaxDictdText) {
      throw SourceError(path + ": the text is larger than 2 GiB");
    }
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return text;
}

constexpr std::string_view kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Each digit is worth six bits, the highest first: "BA" is 1 * 64 + 0 = 64. Ten digits make 60
// bits, so the limit on the length keeps `value` from overflowing.
std::optional<std::uint64_t> decode_base64_number(std::string_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    const auto d = kBase64Digits.find(c);
    if (d == std::string_view::npos) return std::nullopt;
    value = value * 64 + d;
  }
  return value;
}

// Works from the lowest digit up, putting each new one in front: 64 gives A, then B, so "BA". The
// loop runs at least once, so 0 becomes "A" and not an empty text, which decode_base64_number
// refuses.
std::string encode_base64_number(std::uint64_t n) {
  std::string digits;
  do {
    digits.insert(digits.begin(), kBase64Digits[n % 64]);
    n /= 64;
  } while (n > 0);
  return digits;
}

// Two tabs are required; a third ends the length, and what follows it is ignored. With tabs
// between them, cat, BA and M give offset 64 and length 12. The headword is a view into `line`, so
// that text must outlive `out`. On a fault `out` stays as it was.
IndexLineFault parse_index_line(std::string_view line, IndexLine& out) {
  const auto tab1 = line.find('\t');
  const auto tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
  if (tab2 == std::string_view::npos) return IndexLineFault::kShape;
  const auto tab3 = line.find('\t', tab2 + 1);
  const auto offset = decode_base64_number(line.substr(tab1 + 1, tab2 - tab1 - 1));
  const auto length = decode_base64_number(
      line.substr(tab2 + 1, tab3 == std::string_view::npos ? line.npos : tab3 - tab2 - 1));
  if (!offset || !length) return IndexLineFault::kNumber;
  out = {line.substr(0, tab1), *offset, *length};
  return IndexLineFault::kNone;
}

namespace {

// The end of a pronunciation whose slashes a database got wrong ("//ɡɑ̃///", "/ /madda//",
// "//floˈrida/  / //ˈflɔrida/ /", "//ˈbɔsko/, /bOsko/") that begins at `i`: a run of blank-split
// pieces, each beginning and ending with a slash (a comma may follow the last one), up to the
// end of the line or to tags. npos when the line goes on otherwise.
std::size_t broken_pronunciation_end(std::string_view line, std::size_t i, ItemScanner& scanner) {
  std::size_t end = std::string_view::npos;
  while (i < line.size() && line[i] == '/') {
    std::size_t piece_end = i;
    while (piece_end < line.size() && !is_blank(line[piece_end])) ++piece_end;
    std::string_view piece = line.substr(i, piece_end - i);
    if (piece.size() > 1 && piece.ends_with(',')) piece.remove_suffix(1);
    if (!piece.ends_with('/')) break;
    end = piece_end;
    i = line.find_first_not_of(" \t", piece_end);
    if (i == std::string_view::npos) return end;
    if (line[i] == '<' && scanner.items_to_end(i)) return end;
  }
  return std::string_view::npos;
}

// The rest of a headword line with the pronunciations whose slashes the database got wrong at
// its front written between single slashes and split by blanks ("//ɡɑ̃/// <pn>" as "/ɡɑ̃/ <pn>",
// "//ˈbɔsko/, /bOsko/" as "/ˈbɔsko/ /bOsko/"); a well-formed rest as it is.
std::string mend_slashes(std::string_view rest) {
  ItemScanner scanner(rest);
  if (rest.empty() || scanner.items_to_end(0) ||
      broken_pronunciation_end(rest, 0, scanner) == std::string_view::npos) {
    return std::string(rest);
  }
  std::string out;
  std::size_t i = 0;
  while (i < rest.size() && rest[i] == '/') {
    std::size_t piece_end = i;
    while (piece_end < rest.size() && !is_blank(rest[piece_end])) ++piece_end;
    std::string_view piece = rest.substr(i, piece_end - i);
    if (piece.size() > 1 && piece.ends_with(',')) piece.remove_suffix(1);
    if (!piece.ends_with('/')) break;
    const auto first = piece.find_first_not_of('/');
    if (first != std::string_view::npos) {
      const std::string_view sound = piece.substr(first, piece.find_last_not_of('/') + 1 - first);
      if (!out.empty()) out += ' ';
      out += '/';
      out.append(sound);
      out += '/';
    }
    i = rest.find_first_not_of(" \t", piece_end);
    if (i == std::string_view::npos) i = rest.size();
  }
  if (i < rest.size()) {
    if (!out.empty()) out += ' ';
    out.append(rest.substr(i));
  }
  return out;
}

// A headword line that lists variants, each with its own pronunciation and tags ("Amberes
// /ambˈeɾes/, Antuerpia /antwˈeɾpja/ <n>"), split at the commas between them; the whole line
// alone when it is no such list.
std::vector<std::string_view> headword_variants(std::string_view line) {
  std::vector<std::string_view> variants;
  std::size_t start = 0;
  int depth = 0;  // of parentheses and angle brackets
  for (std::size_t k = 1; k + 1 < line.size(); ++k) {
    const char c = line[k];
    if (c == '(' || c == '<') ++depth;
    if ((c == ')' || c == '>') && depth > 0) --depth;
    if (c != ',' || depth > 0 || std::string_view("/>)").find(line[k - 1]) == std::string_view::npos ||
        !is_blank(line[k + 1])) {
      continue;
    }
    const auto next = line.find_first_not_of(" \t", k + 1);
    if (next == std::string_view::npos || std::string_view("/<(").find(line[next]) != std::string_view::npos) {
      continue;  // what follows is no other word
    }
    const std::string_view variant = line.substr(start, k - start);
    if (!parse_headword_line(variant)) continue;
    variants.push_back(variant);
    start = next;
  }
  if (variants.empty() || !parse_headword_line(line.substr(start))) return {line};
  variants.push_back(line.substr(start));
  return variants;
}

}  // namespace

std::optional<HeadwordLine> parse_headword_line(std::string_view line) {
  line = trim(line);
  if (line.size() > kMaxHeadwordLine) return std::nullopt;
  ItemScanner scanner(line);
  for (std::size_t i = 1; i < line.size(); ++i) {
    if ((line[i] != '/' && line[i] != '<') || !is_blank(line[i - 1])) continue;
    if (!scanner.items_to_end(i) &&
        (line[i] != '/' || broken_pronunciation_end(line, i, scanner) == std::string_view::npos)) {
      continue;
    }
    const std::string_view word = trim(line.substr(0, i));
    if (word.empty()) return std::nullopt;
    return HeadwordLine{word, line.substr(i)};
  }
  return std::nullopt;
}

std::string without_unwritable_pronunciations(std::string_view rest, std::uint64_t& left_out) {
  return without_unwritable_pronunciations(rest, left_out, SourceOptions{});
}

std::string without_unwritable_pronunciations(std::string_view rest, std::uint64_t& left_out,
                                              const SourceOptions& options) {
  std::string out;
  const std::uint64_t before = left_out;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const bool starts = rest[i] == '/' && (i == 0 || is_blank(rest[i - 1]) || rest[i - 1] == '(');
    auto close = starts ? rest.find_first_of("/\n", i + 1) : std::string_view::npos;
    if (starts && close == i + 1) {
      // "//ˈæ.bɹə.ɡeɪt//", as some FreeDict databases write a pronunciation: to the next "//"
      // on the line.
      const auto end = rest.find("//", i + 2);
      const auto line_end = rest.find('\n', i + 2);
      close = end != std::string_view::npos && end < line_end ? end + 1
                                                              : rest.find_first_of("/\n", i + 2);
    }
    if (close != std::string_view::npos &&
        (rest[close] != '/' ||
         (close + 1 < rest.size() && std::string_view(" \t,;)\r\n").find(rest[close + 1]) ==
                                         std::string_view::npos))) {
      close = std::string_view::npos;  // not a pronunciation: it does not end as one
    }
    if (close != std::string_view::npos) {
      const std::string_view pronunciation = rest.substr(i, close + 1 - i);
      if (!pronunciation_fits(pronunciation, options)) {
        ++left_out;
      } else {
        out.append(pronunciation);
      }
      i = close;
      continue;
    }
    out += rest[i];
  }
  return left_out == before ? out : tidy(out);
}

DictdDefinition fold_dictd_definition(std::string_view headword, std::string_view definition,
                                      bool keep_pronunciation) {
  SourceOptions options;
  options.keep_pronunciation = keep_pronunciation;
  return fold_dictd_definition(headword, definition, options);
}

DictdDefinition fold_dictd_definition(std::string_view headword, std::string_view definition,
                                      const SourceOptions& options) {
  const bool keep_pronunciation =
      options.keep_pronunciation && !options.ascii_pronunciations_only;
  const auto end = definition.find('\n');
  const std::string_view first_line = trim(definition.substr(0, end));
  const std::string_view body =
      end == std::string_view::npos ? std::string_view{} : definition.substr(end + 1);
  DictdDefinition result;
  std::string rest;  // of the headword line, to go in front of the meaning
  // Of a line listing variants, the one the index's headword names (or else the first).
  const std::vector<std::string_view> variants = headword_variants(first_line);
  std::optional<HeadwordLine> head = parse_headword_line(variants.front());
  if (variants.size() > 1) {
    const std::string key = comparison_key(headword);
    for (const std::string_view variant : variants) {
      const auto candidate = parse_headword_line(variant);
      if (candidate && comparison_key(candidate->word) == key) {
        head = candidate;
        break;
      }
    }
  }
  if (head) {
    result.from_headword_line = true;
    result.entry.word = std::string(head->word);
    result.entry.meaning = fold_lines(body);
    rest = mend_slashes(head->rest);
  } else if (!first_line.empty() && comparison_key(first_line) == comparison_key(headword)) {
    result.from_headword_line = true;
    result.entry.word = std::string(first_line);
    result.entry.meaning = fold_lines(body);
  } else {
    result.entry.word = std::string(headword);
    result.entry.meaning = fold_lines(definition);
  }
  if (result.entry.meaning.empty()) return result;  // no definition, whatever the head says
  if (!keep_pronunciation) {
    result.entry.meaning =
        without_unwritable_pronunciations(result.entry.meaning, result.pronunciations_left_out,
                                          options);
    rest = without_unwritable_pronunciations(rest, result.pronunciations_left_out, options);
  }
  result.entry.note = tidy(rest);
  return result;
}

// Takes the path of either file or the stem they share. A data file named outright is used as
// given; otherwise .dict.dz is preferred if it exists, with .dict as the fallback, whose absence
// read_dictd reports.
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
    files.data = fieldfile::path_kind(stem + ".dict.dz") == fieldfile::PathKind::kFile ? stem + ".dict.dz" : stem + ".dict";
  }
  return files;
}

void read_dictd(const std::string& source, const SourceOptions& options, SourceNotes& notes,
                const EntrySink& sink) {
  const DictdFiles files = find_dictd_files(source);
  if (fieldfile::path_kind(files.index) != fieldfile::PathKind::kFile) throw SourceError(files.index + ": no such dictd index");
  if (fieldfile::path_kind(files.data) != fieldfile::PathKind::kFile) {
    const std::string stem = files.index.substr(0, files.index.size() - 6);
    throw SourceError(stem + ".dict.dz or " + stem + ".dict: no dictd text beside " + files.index);
  }
  notes.index_file = files.index;
  notes.data_file = files.data;
  const std::string index = read_whole_file(files.index);
  const std::string text = read_dictd_text(files.data);

  std::string_view rest = index;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  for (std::uint64_t line = 1; !rest.empty(); ++line) {
    const auto end = rest.find('\n');
    std::string_view row = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (row.ends_with('\r')) row.remove_suffix(1);
    if (row.empty()) {
      ++notes.blank_lines;
      continue;
    }
    IndexLine entry;
    switch (parse_index_line(row, entry)) {
      case IndexLineFault::kShape:
        throw SourceError(at(files.index, line) +
                          "not a dictd index line (headword, offset and length, split by tabs)");
      case IndexLineFault::kNumber:
        throw SourceError(at(files.index, line) + "bad offset or length");
      case IndexLineFault::kNone:
        break;
    }
    if (entry.offset > text.size() || entry.length > text.size() - entry.offset) {
      throw SourceError(at(files.index, line) + "points past the end of " + files.data);
    }
    if (is_database_entry(entry.headword)) {
      ++notes.database_entries;
      continue;
    }
    // Both lie within the text (checked above), so they fit its size type.
    const std::string_view body = std::string_view(text).substr(
        static_cast<std::size_t>(entry.offset), static_cast<std::size_t>(entry.length));
    DictdDefinition definition =
        fold_dictd_definition(entry.headword, body, options);
    if (definition.entry.meaning.empty()) {
      ++notes.without_definition;
      continue;
    }
    if (!definition.from_headword_line) ++notes.without_headword_line;
    notes.pronunciations_left_out += definition.pronunciations_left_out;
    definition.entry.line = line;
    sink(definition.entry);
  }
}

}  // namespace lexideck::tools
