// StarDict dictionaries: the .ifo, the .idx and .syn walked in step, each entry's data read
// from the .dict and its text parts made one line.
#include "tools/import/stardict.hpp"

#include <algorithm>
#include <cstdint>
#include <ostream>

#include "charset/ascii.hpp"
#include "charset/cp437.hpp"
#include "charset/transliteration.hpp"
#include "fieldfile/file_names.hpp"
#include "tools/check/problems.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/stardict_text.hpp"

namespace lexideck::tools {
namespace {

// Turns a StarDict dictionary into entries handed one by one to a sink. read_stardict finds the
// files, has parse_ifo read the .ifo, loads the .idx and .syn into memory and passes views of them
// to read_stardict_source, where a Reader does the rest. The Reader checks both lists in full
// before it opens the text, then merges them; for each entry split_parts cuts the data into typed
// parts and stardict_text makes lines of them. Faults throw SourceError: one in the lists comes
// before the first entry, but one in an entry's data comes after earlier entries have reached the
// sink.
constexpr std::string_view kIfoMagic = "StarDict's dict ifo file";
// An .ifo is a few lines; a larger file is no .ifo.
constexpr std::uint64_t kMaxIfo = std::uint64_t{1} << 20;
// One entry's data larger than this is refused rather than read into memory.
constexpr std::uint64_t kMaxEntryData = std::uint64_t{64} << 20;
// Of a word or value from a file quoted in an error.
constexpr std::size_t kShownBytes = 60;

// Text from a file made safe for the terminal: through the PC character set, whose control
// codes come back as the graphic characters the PC shows for them.
std::string shown(std::string_view utf8) {
  // The cut counts bytes, not characters. The result goes only into error messages and the
  // report's book name; the words of entries are taken from the files whole.
  return charset::cp437_to_utf8(charset::utf8_to_cp437(utf8.substr(0, kShownBytes)));
}

// The case of a type letter decides how split_parts reads a part: a lower case one ends at a NUL,
// an upper case one starts with its size.
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

// The callers pass 4 or 8 bytes, which fit the result; 00 00 01 02 gives 258.
std::uint64_t big_endian(std::string_view bytes) {
  std::uint64_t value = 0;
  // Without the cast a byte of 0x80 or more would be negative where char is signed, and would set
  // all the higher bits.
  for (const char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

std::optional<std::uint64_t> decimal(std::string_view digits) {
  // Nineteen digits are at most 9,999,999,999,999,999,999, below 2^64, so the sum cannot overflow;
  // twenty could. An empty value, a sign or a blank is no number either.
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}


// StarDict's order of words: ASCII letters compared ignoring case, then the bytes as they are.
bool stardict_before(std::string_view a, std::string_view b) {
  // So "app" comes before "Apple" (a prefix first), and "Apple" before "apple": equal but for
  // case, they fall to the plain byte comparison, which keeps words that differ only in case in a
  // fixed order.
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compared unsigned, so that the bytes of UTF-8 letters beyond ASCII sort after the ASCII ones
    // whether or not char is signed.
    const auto x = static_cast<unsigned char>(charset::ascii_lower(a[i]));
    const auto y = static_cast<unsigned char>(charset::ascii_lower(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// The records of an .idx or .syn: a NUL-terminated word and a tail of fixed size.
class Records {
 public:
  // Holds views only: the bytes and both names must outlive the Records and every Record taken
  // from it.
  Records(std::string_view bytes, std::size_t tail, std::string_view name, std::string_view tail_is)
      : bytes_(bytes), tail_(tail), name_(name), tail_is_(tail_is) {}

  struct Record {
    std::string_view word, tail;
    std::uint64_t number = 0;  // from 1
    std::size_t at = 0;        // its first byte
  };

  // Each list is walked twice, once to check it and once to merge it, so the checks end with this.
  void rewind() {
    at_ = 0;
    number_ = 0;
  }

  // The next record starts where this one's tail ends: "cat", its NUL and a tail of 8 bytes move
  // at_ from 0 to 12. Because at() throws unless the whole tail is there, at_ can reach the end
  // but not pass it.
  bool next(Record& r) {
    if (at_ == bytes_.size()) return false;
    r = at(at_, ++number_);
    at_ = static_cast<std::size_t>(r.tail.data() - bytes_.data()) + tail_;
    return true;
  }

  // The record beginning at byte `at`, the `number`th.
  Record at(std::size_t at, std::uint64_t number) const {
    const auto end = bytes_.find('\0', at);
    // The NUL found lies inside bytes_, so the subtraction cannot go below zero. A tail may itself
    // hold NULs, which is why it is measured and not searched.
    if (end == std::string_view::npos || bytes_.size() - end - 1 < tail_) {
      throw SourceError(where(at, number) + "ends before its " + std::string(tail_is_));
    }
    return {bytes_.substr(at, end - at), bytes_.substr(end + 1, tail_), number, at};
  }

  std::string where(std::size_t at, std::uint64_t number) const {
    return std::string(name_) + ": entry " + std::to_string(number) + " (byte " + std::to_string(at) + "): ";
  }

 private:
  std::string_view bytes_;
  std::size_t tail_;
  std::string_view name_;
  std::string_view tail_is_;
  std::size_t at_ = 0;
  std::uint64_t number_ = 0;
};

// An .idx record decoded: offset and size place its data in the .dict, while number and at are
// kept so that a later error can still name the record.
struct Headword {
  std::string_view word;
  std::uint64_t offset = 0, size = 0;
  std::uint64_t number = 0;
  std::size_t at = 0;
};

// An entry's text: the meaning from its text parts, the pronunciation from its phonetic ones.
struct EntryText {
  std::string meaning;
  std::string note;
};

// Made for one run: starts_ and needed_ are filled by the checks and not cleared. It keeps
// references to the source, the options and the notes, which must outlive it.
class Reader {
 public:
  // An .idx tail is the offset and a size of 4 bytes: 32 / 8 + 4 = 8 bytes in all, or 12 with
  // 64-bit offsets.
  Reader(const StardictSource& source, const SourceOptions& options, SourceNotes& notes)
      : source_(source), options_(options), notes_(notes),
        index_(source.index, source.info.offset_bits / 8 + 4, source.index_name, "offset and size"),
        synonyms_(source.synonyms, 4, source.synonyms_name, "headword's number") {}

  void run(const EntrySink& sink) {
    // The order matters: check_index fills starts_, against which check_synonyms tests its
    // numbers, and needed_, which opening the text takes.
    check_index();
    check_synonyms();
    text_ = source_.open_text(needed_);
    notes_.stardict.unpacked_bytes = text_->unpacked();
    Records::Record h, s;
    bool more_headwords = index_.next(h);
    bool more_synonyms = synonyms_.next(s);
    while (more_headwords || more_synonyms) {
      // A merge of two sorted lists: headwords "ant" and "cat" with synonym "bee" come out as ant,
      // bee, cat. On equal words the headword goes first, since stardict_before is then false.
      // Order is not checked, but a list out of order loses nothing, as both are walked to their
      // ends.
      if (more_synonyms && (!more_headwords || stardict_before(s.word, h.word))) {
        synonym(s, sink);
        more_synonyms = synonyms_.next(s);
      } else {
        headword(h, sink);
        more_headwords = index_.next(h);
      }
    }
  }

 private:
  Headword parse(const Records::Record& r) const {
    const std::size_t offset_bytes = source_.info.offset_bits / 8;
    // With 32-bit offsets the tail 00 00 01 00 00 00 00 20 is offset 256 and size 32.
    return {r.word, big_endian(r.tail.substr(0, offset_bytes)), big_endian(r.tail.substr(offset_bytes)),
            r.number, r.at};
  }

  // The whole index before any entry: its shape and count, where each entry begins (when synonyms
  // need them) and how much of the text its entries need.
  void check_index() {
    Records::Record r;
    std::uint64_t count = 0;
    while (index_.next(r)) {
      ++count;
      const Headword h = parse(r);
      if (h.size > kMaxEntryData) {
        throw SourceError(index_.where(h.at, h.number) + "its data are larger than 64 MiB");
      }
      // Keeps the sum below from wrapping: a 64-bit offset of 2^64 - 2 with size 3 would come out
      // as 1 and pass for a tiny need.
      if (h.offset > UINT64_MAX - h.size) {
        throw SourceError(index_.where(h.at, h.number) + "points past the end of " + source_.text_name);
      }
      // The furthest end, not that of the last record, because entries need not lie in index
      // order: 200 + 10 followed by 0 + 50 leaves 210.
      needed_ = std::max(needed_, h.offset + h.size);
      if (!source_.synonyms.empty()) starts_.push_back(h.at);
    }
    if (count != source_.info.word_count) {
      throw SourceError(source_.index_name + " holds " + count_of(count, "entry", "entries") +
                        " where the .ifo's wordcount says " + std::to_string(source_.info.word_count));
    }
    index_.rewind();
  }

  void check_synonyms() {
    Records::Record r;
    std::uint64_t count = 0;
    while (synonyms_.next(r)) {
      ++count;
      // Numbers in the .syn count from 0, so with 3 headwords 0 to 2 are good; the message adds 1
      // to match the entry numbers of other errors. synonym() indexes starts_ without a test of
      // its own and relies on this one.
      if (big_endian(r.tail) >= starts_.size()) {
        throw SourceError(synonyms_.where(r.at, r.number) + "stands for headword " +
                          std::to_string(big_endian(r.tail) + 1) + " of " + source_.index_name +
                          ", which holds " + std::to_string(starts_.size()));
      }
    }
    // The .ifo may leave synwordcount out, and then the number of synonyms is not checked.
    if (source_.info.synonym_count && count != *source_.info.synonym_count) {
      throw SourceError(source_.synonyms_name + " holds " + count_of(count, "entry", "entries") +
                        " where the .ifo's synwordcount says " +
                        std::to_string(*source_.info.synonym_count));
    }
    synonyms_.rewind();
  }

  EntryText text_of(const Headword& h) {
    // Tested in two steps instead of adding offset and size: once the offset is known to be within
    // the text, the subtraction cannot go below zero.
    if (h.offset > text_->size() || h.size > text_->size() - h.offset) {
      throw SourceError(index_.where(h.at, h.number) + "\"" + shown(h.word) +
                        "\" points past the end of " + source_.text_name);
    }
    // check_index has already held the size to 64 MiB, which bounds what is read into memory here.
    // The views in parts_ point into data_ and are good only until the next read.
    text_->read(h.offset, static_cast<std::size_t>(h.size), data_);
    if (const std::string fault = split_parts(data_, source_.info.types, parts_); !fault.empty()) {
      throw SourceError(source_.text_name + ": the data of \"" + shown(h.word) + "\" (entry " +
                        std::to_string(h.number) + " of " + source_.index_name + "): " + fault);
    }
    EntryText text;
    for (const DataPart& part : parts_) {
      // A part that is not text is only counted by its type; the entry goes on with its other
      // parts.
      if (!is_text_type(part.type)) {
        ++notes_.stardict.parts_left_out[part.type];
        continue;
      }
      const std::string line = stardict_text(part.data, part.type);
      // Only 't' parts go to the note. With keep_pronunciation set and ascii_pronunciations_only
      // not, a pronunciation is taken without asking whether it fits; otherwise one that does not
      // fit is dropped and counted, and the entry stays. Two kept parts give "/a/ /b/".
      if (part.type != 't') {
        append_item(text.meaning, line);
      } else if (!line.empty() &&
                 (!options_.keep_pronunciation || options_.ascii_pronunciations_only) &&
                 !pronunciation_fits(line, options_)) {
        ++notes_.pronunciations_left_out;
      } else if (!line.empty()) {
        if (!text.note.empty()) text.note += ' ';
        text.note += "/" + line + "/";
      }
    }
    return text;
  }

  void headword(const Records::Record& r, const EntrySink& sink) {
    const Headword h = parse(r);
    EntryText text = text_of(h);
    // An entry with nothing but a pronunciation is left out too, so the headwords counted are
    // those handed to the sink.
    if (text.meaning.empty()) {
      ++notes_.without_definition;
      return;
    }
    ++notes_.stardict.headwords;
    entry_ = {std::string(h.word), std::move(text.meaning), std::move(text.note), h.number};
    sink(entry_);
  }

  // A synonym leads to its headword's meaning at once, the headword named in front: Lexideck
  // shows one entry per lookup and follows no links, so a "see" would cost a second lookup.
  void synonym(const Records::Record& r, const EntrySink& sink) {
    if (options_.reverse) {  // turned around, it would only repeat its headword's entry
      ++notes_.stardict.synonyms_turned;
      return;
    }
    const auto number = big_endian(r.tail);
    // Looked up with at(), which leaves the .idx's own place in the merge untouched. The stored
    // number counts from 0 and record numbers from 1, hence the + 1.
    const Headword h = parse(index_.at(starts_[static_cast<std::size_t>(number)], number + 1));
    // An exact comparison of bytes, so a synonym that differs from its headword only in case is
    // kept.
    if (h.word == r.word) {
      ++notes_.stardict.synonyms_of_themselves;
      return;
    }
    EntryText text = text_of(h);
    if (text.meaning.empty()) {
      ++notes_.stardict.synonyms_without_text;
      return;
    }
    ++notes_.stardict.synonyms;
    std::string lead = stardict_text(h.word, 'm');  // as a meaning holds it: one line
    // Headword "colour" with the note "/kala/" and the meaning "hue" gives the synonym "color" the
    // meaning "colour /kala/: hue".
    if (!text.note.empty()) lead += (lead.empty() ? "" : " ") + text.note;
    // The note stays empty, as the pronunciation is the headword's and already stands in the
    // meaning. The number is the record's place in the .syn, not in the .idx. An empty lead drops
    // the ": " as well.
    entry_ = {std::string(r.word), lead.empty() ? text.meaning : lead + ": " + text.meaning, {},
              r.number};
    sink(entry_);
  }

  const StardictSource& source_;
  const SourceOptions& options_;
  SourceNotes& notes_;
  Records index_, synonyms_;
  std::vector<std::size_t> starts_;  // of each headword in the .idx, when there are synonyms
  // Where the furthest entry's data end in the text; handed to open_text.
  std::uint64_t needed_ = 0;
  std::unique_ptr<DictText> text_;
  std::string data_;
  std::vector<DataPart> parts_;
  SourceEntry entry_;
};

// The file's bytes, all of them; its size is checked first.
std::string read_bytes(const ByteSource& bytes) {
  std::string all(static_cast<std::size_t>(bytes.size()), '\0');
  bytes.read_at(0, all.data(), all.size());
  return all;
}

std::string type_name(char type) {
  switch (type) {
    case 'W': return "sounds (W)";
    case 'P': return "pictures (P)";
    case 'X': return "experimental data (X)";
    case 'r': return "resource lists (r)";
    case 'n': return "WordNet data (n)";
    default: return std::string("type ") + type;
  }
}

// A name with none of these endings is taken as the stem itself, so a dictionary can be named
// without any extension.
std::string stem_of(const std::string& source) {
  for (const std::string_view suffix : {".ifo", ".idx.gz", ".idx", ".syn", ".dict.dz", ".dict"}) {
    if (source.ends_with(suffix)) return source.substr(0, source.size() - suffix.size());
  }
  return source;
}

bool is_file(const std::string& path) { return fieldfile::path_kind(path) == fieldfile::PathKind::kFile; }

}  // namespace

StardictInfo parse_ifo(std::string_view text, const std::string& name) {
  // A byte order mark would otherwise make the first line differ from the magic.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  auto take_line = [&text] {
    // A last line without a newline is taken to the end of the text, and the text is then empty,
    // which ends the loop below.
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    return line;
  };
  if (take_line() != kIfoMagic) {
    throw SourceError(name + ":1: not a StarDict .ifo (it begins with \"" + std::string(kIfoMagic) +
                      "\")");
  }
  StardictInfo info;
  std::vector<std::string_view> seen;
  // Flags, because 0 is a count a file may give and so cannot stand for a missing line. The
  // version needs none: an accepted one is never empty.
  bool word_count = false, index_size = false;
  for (std::uint64_t number = 2; !text.empty(); ++number) {
    const std::string_view line = take_line();
    // Only the first '=' divides the line; a book name may hold others.
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;  // no key: nothing this reader uses
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    const std::string at = name + ":" + std::to_string(number) + ": ";
    const auto count = [&] {
      const auto n = decimal(value);
      if (!n) throw SourceError(at + std::string(key) + " is not a number: \"" + shown(value) + "\"");
      return *n;
    };
    if (key == "version") {
      if (value != "2.4.2" && value != "3.0.0") {
        throw SourceError(at + "version " + shown(value) +
                          " is not one this import reads (2.4.2 or 3.0.0)");
      }
      info.version = value;
    } else if (key == "bookname") {
      info.book = value;
    } else if (key == "wordcount") {
      info.word_count = count();
      word_count = true;
    } else if (key == "synwordcount") {
      info.synonym_count = count();
    } else if (key == "idxfilesize") {
      info.index_size = count();
      index_size = true;
    } else if (key == "idxoffsetbits") {
      const std::uint64_t bits = count();
      // The offset's width sets the length of every .idx tail, so another value would put all
      // records after the first out of step.
      if (bits != 32 && bits != 64) throw SourceError(at + "idxoffsetbits is neither 32 nor 64");
      info.offset_bits = static_cast<unsigned>(bits);
    } else if (key == "sametypesequence") {
      // split_parts reads whatever is not a lower case letter as a part with a size in front, so
      // other characters must be stopped here.
      for (const char c : value) {
        if (!is_lower(c) && !is_upper(c)) {
          throw SourceError(at + "sametypesequence holds \"" + shown(value) +
                            "\", not only type letters");
        }
      }
      info.types = value;
    } else {
      // Skips the test for repeats as well: a key not used here may occur more than once.
      continue;  // author, description and the like
    }
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
      throw SourceError(at + std::string(key) + " is given twice");
    }
    seen.push_back(key);
  }
  if (info.version.empty()) throw SourceError(name + ": no version line");
  if (!word_count) throw SourceError(name + ": no wordcount line");
  if (!index_size) throw SourceError(name + ": no idxfilesize line");
  return info;
}

bool names_stardict(std::string_view source) {
  for (const std::string_view suffix : {".ifo", ".idx", ".idx.gz", ".syn"}) {
    if (source.ends_with(suffix)) return true;
  }
  // A .dict may also belong to a dictd dictionary, so the name alone does not settle it and the
  // files beside it are looked at.
  if (!source.ends_with(".dict") && !source.ends_with(".dict.dz")) return false;
  const std::string stem = stem_of(std::string(source));
  return is_file(stem + ".ifo") && !is_file(stem + ".index");
}

StardictFiles find_stardict_files(const std::string& source) {
  const std::string stem = stem_of(source);
  StardictFiles files;
  files.ifo = stem + ".ifo";
  // The plain .idx wins when both exist. With neither, its name is still given, for the caller's
  // error to show.
  files.index = !is_file(stem + ".idx") && is_file(stem + ".idx.gz") ? stem + ".idx.gz" : stem + ".idx";
  // A text file named outright is used even if the other form lies beside it; otherwise the
  // compressed one is preferred.
  if (source.ends_with(".dict") || source.ends_with(".dict.dz")) {
    files.text = source;
  } else {
    files.text = is_file(stem + ".dict.dz") ? stem + ".dict.dz" : stem + ".dict";
  }
  if (is_file(stem + ".syn")) files.synonyms = stem + ".syn";
  return files;
}

// The parts are views into `data`, so its buffer must outlive them. `data` shrinks from the front
// as parts are taken, and after a fault `parts` still holds those found before it.
std::string split_parts(std::string_view data, std::string_view types, std::vector<DataPart>& parts) {
  parts.clear();
  if (data.empty()) return {};  // an entry with no data: no parts, whatever the types say
  // Kept so that a fault's byte can be told from how much of the data is left.
  const std::size_t whole = data.size();
  auto place = [&](std::size_t part, char type) {
    return "part " + std::to_string(part) + " (type " + type + ", byte " +
           std::to_string(whole - data.size()) + ") ";
  };
  // One part of `type` from the front of `data`; `to_end` when nothing marks where it ends.
  auto take = [&](char type, bool to_end, std::size_t part) -> std::string {
    std::string_view bytes = data;
    if (to_end) {
      data = {};
    } else if (is_lower(type)) {
      const auto end = data.find('\0');
      if (end == std::string_view::npos) return place(part, type) + "has no NUL at its end";
      bytes = data.substr(0, end);
      data.remove_prefix(end + 1);
    } else {
      if (data.size() < 4) return place(part, type) + "ends before its size";
      const std::uint64_t size = big_endian(data.substr(0, 4));
      // The size does not count its own 4 bytes: 00 00 00 03 and then "abc" is a part of 3 bytes
      // that moves on by 7. The test before has made sure of those 4, so the subtraction cannot go
      // below zero.
      if (size > data.size() - 4) return place(part, type) + "is larger than the data";
      bytes = data.substr(4, static_cast<std::size_t>(size));
      data.remove_prefix(4 + static_cast<std::size_t>(size));
    }
    parts.push_back({type, bytes});
    return {};
  };
  if (!types.empty()) {
    for (std::size_t i = 0; i < types.size(); ++i) {
      // The last type of a sequence takes all that is left, with no NUL or size of its own: types
      // "tm" over "abc", a NUL and "def" give "abc" and "def". An earlier part that lacks its NUL
      // or size is a fault.
      if (std::string fault = take(types[i], i + 1 == types.size(), i + 1); !fault.empty()) return fault;
    }
    return {};
  }
  // Each round takes at least the type byte, so the loop ends. A lower case type as the very last
  // byte gives an empty part.
  for (std::size_t part = 1; !data.empty(); ++part) {
    const char type = data[0];
    if (!is_lower(type) && !is_upper(type)) {
      return "byte " + std::to_string(whole - data.size()) + " should name the type of part " +
             std::to_string(part) + " but is " + std::to_string(static_cast<unsigned char>(type));
    }
    data.remove_prefix(1);
    // A last text part without its NUL is taken as it is: nothing is lost that way.
    const bool to_end = is_lower(type) && data.find('\0') == std::string_view::npos;
    if (std::string fault = take(type, to_end, part); !fault.empty()) return fault;
  }
  return {};
}

void read_stardict_source(const StardictSource& source, const SourceOptions& options,
                          SourceNotes& notes, const EntrySink& sink) {
  notes.stardict.book = shown(source.info.book);
  Reader(source, options, notes).run(sink);
}

void read_stardict(const std::string& source, const SourceOptions& options, SourceNotes& notes,
                   const EntrySink& sink) {
  const StardictFiles files = find_stardict_files(source);
  // The files are looked for before anything is read, so a missing one is reported by name.
  if (!is_file(files.ifo)) throw SourceError(files.ifo + ": no such StarDict .ifo");
  if (!is_file(files.index)) throw SourceError(files.index + ": no StarDict index beside " + files.ifo);
  if (!is_file(files.text)) {
    const std::string stem = stem_of(files.ifo);
    throw SourceError(stem + ".dict.dz or " + stem + ".dict: no StarDict text beside " + files.ifo);
  }
  notes.index_file = files.ifo + ", " + files.index + (files.synonyms.empty() ? "" : ", " + files.synonyms);
  notes.data_file = files.text;

  const auto ifo = open_file_bytes(files.ifo);
  if (ifo->size() > kMaxIfo) throw SourceError(files.ifo + ": larger than any StarDict .ifo (1 MiB)");
  StardictSource dictionary;
  dictionary.info = parse_ifo(read_bytes(*ifo), files.ifo);

  // Declared out here because the dictionary only views it: the bytes must last until
  // read_stardict_source returns.
  std::string index;
  const bool packed_index = files.index.ends_with(".gz");
  {
    // Unpacked, one byte more than the .ifo says shows an index that is too long.
    const auto text = open_dict_text(open_file_bytes(files.index), files.index, packed_index,
                                     dictionary.info.index_size + 1);
    const std::uint64_t size = text->size();
    // The .ifo and .idx must agree exactly. If the .ifo says 1000, up to 1001 bytes are asked for,
    // so a longer packed index shows as 1001 and is refused without being unpacked whole.
    if (size != dictionary.info.index_size) {
      throw SourceError(files.index + " holds " + std::to_string(size) + (packed_index ? " bytes unpacked" : " bytes") +
                        " where the .ifo's idxfilesize says " + std::to_string(dictionary.info.index_size));
    }
    text->read(0, static_cast<std::size_t>(size), index);
  }
  std::string synonyms;
  if (!files.synonyms.empty()) synonyms = read_bytes(*open_file_bytes(files.synonyms));

  // The views are taken only now that both strings are filled, as filling a string can move its
  // buffer.
  dictionary.index = index;
  dictionary.synonyms = synonyms;
  dictionary.index_name = files.index;
  dictionary.synonyms_name = files.synonyms;
  dictionary.text_name = files.text;
  // Opening waits until the Reader has checked the lists and knows how much text is needed.
  // `files` is held by reference, which is sound because the call comes before this function
  // returns.
  dictionary.open_text = [&files](std::uint64_t needed) {
    return open_dict_text(open_file_bytes(files.text), files.text,
                          files.text.ends_with(".dz") || files.text.ends_with(".gz"), needed);
  };
  read_stardict_source(dictionary, options, notes, sink);
}

// A line about something left out is written only when its count is above zero, so a dictionary
// taken whole gets the first line alone, unless its text had to be unpacked.
void report_stardict(std::ostream& out, const SourceNotes& notes) {
  const StardictNotes& s = notes.stardict;
  out << "  " << (s.book.empty() ? "a" : "\"" + s.book + "\", a") << " StarDict dictionary: "
      << count_of(s.headwords, "headword", "headwords");
  if (s.synonyms > 0) {
    out << " and " << count_of(s.synonyms, "synonym", "synonyms") << " (each with its headword's meaning)";
  }
  out << '\n';
  if (s.synonyms_turned > 0) {
    out << "  left out " << count_of(s.synonyms_turned, "synonym", "synonyms")
        << ": turned around, each would only repeat its headword's entry\n";
  }
  if (s.synonyms_without_text > 0) {
    out << "  left out " << count_of(s.synonyms_without_text, "synonym", "synonyms")
        << " of headwords with no definition\n";
  }
  if (s.synonyms_of_themselves > 0) {
    out << "  left out " << count_of(s.synonyms_of_themselves, "synonym", "synonyms")
        << " the same as " << (s.synonyms_of_themselves == 1 ? "its" : "their") << " headword\n";
  }
  if (!s.parts_left_out.empty()) {
    std::uint64_t total = 0;
    std::string kinds;
    // Three 'W' parts and one 'P' give a total of 4 and "sounds (W)" and "pictures (P)" each
    // behind its own count.
    for (const auto& [type, count] : s.parts_left_out) {
      total += count;
      kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + type_name(type);
    }
    out << "  left out " << count_of(total, "data part", "data parts") << " that hold no text: " << kinds << '\n';
  }
  if (s.unpacked_bytes > 0) {
    out << "  " << notes.data_file << " has no dictzip chunk table: " << s.unpacked_bytes
        << " bytes of it were unpacked into a temporary file to be read\n";
  }
}

}  // namespace lexideck::tools
