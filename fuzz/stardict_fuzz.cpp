// Fuzzes the StarDict reader: text parts made one line (single blanks, none at either end, never
// longer than the part, and plain folding wherever there is no markup), entry data split into
// parts (views of the data, one per type of a sametypesequence), .ifo texts (what parses writes
// back and parses the same), and whole dictionaries read from their text as it stands and from
// the same text as dictzip chunks, which must give the same entries or the same error.
#include <fuzzer/FuzzedDataProvider.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dictzip_writer.hpp"
#include "tools/import/dict_text.hpp"
#include "tools/import/stardict.hpp"
#include "tools/import/stardict_text.hpp"

namespace {

using namespace lexideck::tools;
using testing::big_endian;
using testing::dictzip;

// NUL counts as white space here, so a zero byte inside a text part separates words just as a tab
// does.
bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == '\0'; }

// The plain folding: the words between white space (a no-break space too), joined by blanks.
std::string folded(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_white(text[i]) || (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0')) {
      // A no-break space is the two bytes C2 A0; stepping past the first here and the second in
      // the loop keeps a stray A0 out of the next word.
      if (!is_white(text[i])) ++i;
      blank = true;
      continue;
    }
    // A blank is written only once another character follows and something is already out, so runs
    // shrink to one and both ends stay bare: " a \t b " gives "a b".
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += text[i];
  }
  return out;
}

// Aborts unless the line is in folded form. An empty line passes; check_text and read_all both
// rely on this.
void check_line(std::string_view line) {
  for (const char c : line) {
    if (c != ' ' && is_white(c)) std::abort();
  }
  if (!line.empty() && (line.front() == ' ' || line.back() == ' ')) std::abort();
  if (line.find("  ") != std::string_view::npos) std::abort();
}

void check_text(FuzzedDataProvider& in) {
  constexpr std::string_view kTypes = "mltyghxkw";
  // Drawn before the text, which takes all the input that is left.
  const char type = kTypes[in.ConsumeIntegralInRange<std::size_t>(0, kTypes.size() - 1)];
  const std::string text = in.ConsumeRemainingBytesAsString();
  const std::string line = stardict_text(text, type);
  check_line(line);
  if (line.size() > text.size()) std::abort();
  const bool markup = std::string_view("ghxkw").find(type) != std::string_view::npos;
  // For the markup types, folding is the expected answer only when the text has no '<' or '&';
  // otherwise just the form and length checks above apply.
  if ((!markup || text.find_first_of("<&") == std::string::npos) && line != folded(text)) std::abort();
}

// Turns each byte into an ASCII letter, with bit 0x20 choosing lower case: byte 0x21 is 33, 33 %
// 26 is 7, giving 'H', and the bit makes it 'h'.
std::string letters(std::string s) {
  for (char& c : s) c = static_cast<char>('A' + static_cast<unsigned char>(c) % 26 + (c & 0x20));
  return s;
}

void check_parts(FuzzedDataProvider& in) {
  const std::string types = letters(in.ConsumeRandomLengthString(6));
  const std::string data = in.ConsumeRemainingBytesAsString();
  std::vector<DataPart> parts;
  // A non-empty result is a refusal, after which the parts are not looked at.
  if (!split_parts(data, types, parts).empty()) return;
  // Empty data is exempt from the count, though any parts it does give must still pass the checks
  // below.
  if (!types.empty() && !data.empty() && parts.size() != types.size()) std::abort();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const DataPart& p = parts[i];
    if (!types.empty() && p.type != types[i]) std::abort();
    // Compares addresses, not contents: a part copied elsewhere would fail even with equal bytes.
    if (p.data.data() < data.data() || p.data.data() + p.data.size() > data.data() + data.size()) {
      std::abort();
    }
  }
}

void check_ifo(FuzzedDataProvider& in) {
  const std::string text = in.ConsumeRemainingBytesAsString();
  StardictInfo info;
  try {
    info = parse_ifo(text, "f.ifo");
  } catch (const SourceError&) {
    return;
  }
  std::string again = "StarDict's dict ifo file\nversion=" + info.version + "\nbookname=" + info.book +
                      "\nwordcount=" + std::to_string(info.word_count) +
                      "\nidxfilesize=" + std::to_string(info.index_size) +
                      "\nidxoffsetbits=" + std::to_string(info.offset_bits) + "\n";
  // Written only when set, so that an absent count and a count of zero stay distinct through the
  // second parse.
  if (info.synonym_count) again += "synwordcount=" + std::to_string(*info.synonym_count) + "\n";
  if (!info.types.empty()) again += "sametypesequence=" + info.types + "\n";
  if (info.book.find_first_of("\r\n") != std::string::npos) return;  // it cannot be written back
  // Outside the try on purpose: text rebuilt from accepted values must parse, so a SourceError
  // here escapes and ends the run as a failure.
  const StardictInfo read = parse_ifo(again, "g.ifo");
  if (read.version != info.version || read.book != info.book || read.word_count != info.word_count ||
      read.index_size != info.index_size || read.offset_bits != info.offset_bits ||
      read.synonym_count != info.synonym_count || read.types != info.types) {
    std::abort();
  }
}

// The entries read, or the error, as one text to compare.
std::string read_all(StardictSource& source, const std::string& packed, bool compressed,
                     const SourceOptions& options) {
  // The opener refers to this call's parameters, so it must not be used after the call returns;
  // each call puts its own in place.
  source.open_text = [&](std::uint64_t needed) {
    return open_dict_text(std::make_unique<MemoryBytes>(packed), "t.dict", compressed, needed);
  };
  std::string out;
  SourceNotes notes;
  std::uint64_t entries = 0;
  try {
    read_stardict_source(source, options, notes, [&](SourceEntry& e) {
      check_line(e.meaning);
      check_line(e.note);
      if (e.meaning.empty()) std::abort();
      ++entries;
      // The NULs keep field borders in the comparison, so text moving from the note to the meaning
      // shows as a difference.
      out += e.word + '\0' + e.note + '\0' + e.meaning + '\0';
    });
  } catch (const SourceError& error) {
    // The error replaces any entries already collected, so two failing runs are compared by
    // message alone.
    return std::string("error: ") + error.what();
  }
  // The synonym term is a size in bytes, a loose upper limit, since each record built below takes
  // at least five: a NUL and a four-byte number.
  if (entries > source.info.word_count + source.synonyms.size()) std::abort();
  return out;
}

void check_dictionary(FuzzedDataProvider& in) {
  StardictInfo info;
  constexpr std::string_view kTypes[] = {"m", "g", "h", "tm", "x", "", "mW"};
  info.types = kTypes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTypes) - 1)];
  info.offset_bits = in.ConsumeBool() ? 64 : 32;
  SourceOptions options;
  options.reverse = in.ConsumeBool();
  options.keep_pronunciation = in.ConsumeBool();
  const auto chunk_length = in.ConsumeIntegralInRange<std::size_t>(1, 300);
  const std::string text = in.ConsumeRandomLengthString(4096);
  std::string index, synonyms;
  const auto headwords = in.ConsumeIntegralInRange<std::uint32_t>(0, 24);
  for (std::uint32_t i = 0; i < headwords; ++i) {
    std::string word = in.ConsumeRandomLengthString(12);
    // A NUL ends the word in the index, so one inside it would shift the offset and size that
    // follow.
    std::erase(word, '\0');
    // Offset and size are drawn separately and may each pass the end: with 10 bytes of text,
    // offset 8 and size 5 would end at 13. Such entries exercise the error paths.
    const auto offset = in.ConsumeIntegralInRange<std::uint64_t>(0, text.size() + 1);
    const auto size = in.ConsumeIntegralInRange<std::uint64_t>(0, text.size() + 1);
    index += word + '\0' + big_endian(offset, static_cast<int>(info.offset_bits / 8)) + big_endian(size, 4);
  }
  const auto synonym_count = in.ConsumeIntegralInRange<std::uint32_t>(0, 6);
  for (std::uint32_t i = 0; i < synonym_count; ++i) {
    std::string word = in.ConsumeRandomLengthString(12);
    std::erase(word, '\0');
    // The upper bound is inclusive, so with 3 headwords (0 to 2) a synonym may point at 3, which
    // does not exist.
    synonyms += word + '\0' + big_endian(in.ConsumeIntegralInRange<std::uint32_t>(0, headwords), 4);
  }
  info.version = "2.4.2";
  info.word_count = headwords;
  // Taken from the finished index, so the declared size matches the bytes.
  info.index_size = index.size();
  StardictSource source;
  source.info = info;
  source.index = index;
  source.synonyms = synonyms;
  source.index_name = "t.idx";
  source.synonyms_name = "t.syn";
  source.text_name = "t.dict";
  const std::string plain = read_all(source, text, false, options);
  if (read_all(source, dictzip(text, chunk_length), true, options) != plain) std::abort();
  // The same bytes taken for a compressed text: refused or read, never more.
  read_all(source, text, true, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0: check_text(input); break;
    case 1: check_parts(input); break;
    case 2: check_ifo(input); break;
    default: check_dictionary(input); break;
  }
  return 0;
}
