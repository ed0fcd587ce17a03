// Splitting a meaning into the translations it lists, and turning entries around with them.
#include "tools/import/reversal.hpp"

#include <algorithm>
#include <ostream>
#include <unordered_set>

#include "tools/check/problems.hpp"

namespace lexideck::tools {
namespace {

constexpr auto kNone = std::string_view::npos;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A character that can begin a word: a letter or digit, or anything beyond ASCII.
bool starts_word(char c) { return is_ascii_alnum(c) || static_cast<unsigned char>(c) >= 0x80; }

std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == kNone) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::size_t words_in(std::string_view text) {
  std::size_t words = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    words += !is_blank(text[i]) && (i == 0 || is_blank(text[i - 1]));
  }
  return words;
}

// True when the text holds a letter or digit of any script. Beyond ASCII everything counts but
// U+0080 to U+00BF (signs and Latin-1 punctuation) and U+2000 to U+206F (general punctuation:
// dashes, quotes, the ellipsis).
bool has_letter(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (is_ascii_alnum(text[i])) return true;
      continue;
    }
    if (c < 0xC0) continue;  // a continuation byte
    if (c == 0xC2) continue;
    if (c == 0xE2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next == 0x80 || next == 0x81) continue;
    }
    return true;
  }
  return false;
}

// The end of the sense number `expected` ("2.") when one begins at `at`: its digits and full
// stop, followed by a blank or the end.
std::size_t sense_number_end(std::string_view text, std::size_t at, unsigned expected) {
  const std::string digits = std::to_string(expected);
  if (text.substr(at, digits.size()) != digits) return kNone;
  std::size_t end = at + digits.size();
  if (end >= text.size() || text[end] != '.') return kNone;
  ++end;
  if (end < text.size() && !is_blank(text[end])) return kNone;
  return end;
}

// "1. a 2. b" as its senses; a meaning that does not begin with "1." is one sense. The numbers
// must follow one another, so a "3." inside a sense's text does not split it.
std::vector<std::string_view> senses_of(std::string_view meaning) {
  meaning = trim(meaning);
  std::size_t start = sense_number_end(meaning, 0, 1);
  if (start == kNone) return {meaning};
  std::vector<std::string_view> senses;
  unsigned next = 2;
  for (std::size_t i = start + 1; i < meaning.size(); ++i) {
    if (!is_blank(meaning[i - 1])) continue;
    const std::size_t end = sense_number_end(meaning, i, next);
    if (end == kNone) continue;
    senses.push_back(meaning.substr(start, i - start));
    start = end;
    ++next;
    i = end;
  }
  senses.push_back(meaning.substr(start));
  return senses;
}

// What follows the translations: references to other entries and notes (FreeDict writes them
// on lines of their own, which the reader folds into the meaning).
constexpr std::string_view kReferenceMarkers[] = {
    "see:",     "See:",      "see also:", "See also:", "Synonym:", "Synonyms:",
    "Antonym:", "Antonyms:", "Note:",     "Notes:",    "cf.",      "Cf.",
};

// Where the translations of a sense end: at its first reference or note, or at its first example,
// a quoted phrase followed by its translation ("ein Haus bauen" - build a house) rather than by
// a comma, a tag or the end as a quoted translation is.
std::size_t translations_end(std::string_view sense) {
  for (std::size_t i = 0; i < sense.size(); ++i) {
    if (i > 0 && !is_blank(sense[i - 1])) continue;
    const std::string_view rest = sense.substr(i);
    for (const std::string_view marker : kReferenceMarkers) {
      if (rest.starts_with(marker)) return i;
    }
    if (sense[i] != '"') continue;
    const auto close = sense.find('"', i + 1);
    if (close == kNone) continue;
    const auto after = sense.find_first_not_of(" \t", close + 1);
    if (after != kNone && (sense[after] == '-' || starts_word(sense[after]))) return i;
    i = close;  // a quoted translation: on after it
  }
  return sense.size();
}

char closer_of(char c) {
  switch (c) {
    case '(': return ')';
    case '[': return ']';
    case '<': return '>';
    case '{': return '}';
    default: return 0;
  }
}

bool is_closer(char c) { return c == ')' || c == ']' || c == '>' || c == '}'; }

// The list items of a sense's translations: split at commas and semicolons outside brackets and
// quotes (not at one between digits, as in "2,4-dinitrophenol"), and where words follow a
// translation's grammar tag (in "abscissic acid <n>ABA" and "centre <n> [Am.] HWRC" the
// abbreviation is a translation of its own).
std::vector<std::string_view> items_of(std::string_view text) {
  std::vector<std::string_view> items;
  int depth = 0;
  bool quoted = false;
  bool has_word = false;       // the item so far holds text outside brackets
  bool tagged_after = false;   // and a grammar tag came after that text
  std::size_t start = 0;
  const auto last_quote = text.rfind('"');  // a quote opens only when another one follows
  auto is_digit = [&](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' && depth == 0 && (quoted || i < last_quote)) {
      quoted = !quoted;
    } else if (quoted || is_blank(c)) {
      continue;
    } else if (closer_of(c)) {
      ++depth;
      continue;
    } else if (is_closer(c)) {
      if (depth == 0) continue;  // a stray one, as in "a -> b"
      --depth;
      if (c == '>' && depth == 0 && has_word) tagged_after = true;
      continue;
    } else if (depth > 0) {
      continue;
    } else if ((c == ',' || c == ';') && !(i > 0 && is_digit(i - 1) && is_digit(i + 1))) {
      items.push_back(text.substr(start, i - start));
      start = i + 1;
      has_word = tagged_after = false;
      continue;
    }
    if (tagged_after) {
      items.push_back(text.substr(start, i - start));
      start = i;
      tagged_after = false;
    }
    has_word = true;
  }
  items.push_back(text.substr(start));
  return items;
}

// The place of the bracket that closes the one opened at `open` (brackets of its kind may nest
// inside), or the last place when it is never closed.
std::size_t closing_bracket(std::string_view text, std::size_t open) {
  const char opener = text[open];
  const char closer = closer_of(opener);
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == opener) {
      ++depth;
    } else if (text[i] == closer && --depth == 0) {
      return i;
    }
  }
  return text.size() - 1;
}

// A list item taken apart: its word, and the domain tags before and after the word.
struct Item {
  std::string word;
  std::vector<std::string_view> leading, trailing;
};

// Every bracket left out of the word ("colour(s)" is "colour"); tags in square brackets kept
// apart; pronunciations between slashes left out; blanks made single; the quotes around a quoted
// translation taken off.
Item take_apart(std::string_view item) {
  Item out;
  std::string text;
  for (std::size_t i = 0; i < item.size(); ++i) {
    const char c = item[i];
    if (!closer_of(c)) {
      text += c;
      continue;
    }
    const std::size_t end = closing_bracket(item, i);
    if (c == '[') {
      const std::string_view tag = item.substr(i, end + 1 - i);
      (trim(text).empty() ? out.leading : out.trailing).push_back(tag);
    }
    i = end;
  }
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto first = rest.find_first_not_of(" \t");
    if (first == kNone) break;
    rest.remove_prefix(first);
    const auto end = std::min(rest.find_first_of(" \t"), rest.size());
    const std::string_view token = rest.substr(0, end);
    rest.remove_prefix(end);
    const bool pronunciation = token.size() >= 2 && token.front() == '/' && token.back() == '/';
    if (pronunciation) continue;
    if (!out.word.empty()) out.word += ' ';
    out.word.append(token);
  }
  if (out.word.size() >= 2 && out.word.front() == '"' && out.word.back() == '"') {
    out.word = std::string(trim(std::string_view(out.word).substr(1, out.word.size() - 2)));
  }
  return out;
}

// Three words or more between a capital or digit and a full stop, exclamation or question mark
// (tags after it aside): "In 1900 he left England, never to return." as a whole sense, before it
// is split at its commas, or "Dogs love a good romp." as one item.
bool reads_as_sentence(std::string_view text) {
  text = trim(text);
  while (!text.empty() && (text.back() == ']' || text.back() == '>')) {
    const auto open = text.find_last_of(text.back() == ']' ? '[' : '<');
    if (open == kNone) break;
    text = trim(text.substr(0, open));
  }
  if (text.empty()) return false;
  const char first = text.front();
  const char last = text.back();
  const bool begins = (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9');
  return begins && words_in(text) >= 3 && (last == '.' || last == '!' || last == '?');
}

void add_tags(std::string& context, const std::vector<std::string_view>& tags) {
  for (const std::string_view tag : tags) {
    if (context.find(tag) != std::string::npos) continue;
    if (!context.empty()) context += ' ';
    context.append(tag);
  }
}

}  // namespace

TranslationList list_translations(std::string_view meaning) {
  TranslationList list;
  std::unordered_set<std::string> seen;
  for (const std::string_view sense : senses_of(meaning)) {
    const std::string_view part = sense.substr(0, translations_end(sense));
    if (reads_as_sentence(part)) {
      ++list.sentences;
      continue;
    }
    // Tags before a sense's first translation are the whole sense's: "[bot.] a, b".
    std::vector<std::string_view> sense_tags;
    bool first = true;
    for (const std::string_view item : items_of(part)) {
      if (trim(item).empty()) continue;
      Item taken = take_apart(trim(item));
      if (first) {
        sense_tags = taken.leading;
        taken.leading.clear();
        first = false;
      }
      if (!has_letter(taken.word)) {
        ++list.without_word;
        continue;
      }
      if (reads_as_sentence(taken.word) || words_in(taken.word) > kMaxTranslationWords) {
        ++list.sentences;
        continue;
      }
      if (!seen.insert(taken.word).second) continue;
      Translation translation{std::move(taken.word), {}};
      add_tags(translation.context, sense_tags);
      add_tags(translation.context, taken.leading);
      add_tags(translation.context, taken.trailing);
      list.translations.push_back(std::move(translation));
    }
  }
  return list;
}

void Reversal::turn(SourceEntry& entry, const EntrySink& sink) {
  ++counts_.entries;
  TranslationList list = list_translations(entry.meaning);
  counts_.without_word += list.without_word;
  counts_.sentences += list.sentences;
  if (list.translations.empty() || entry.word.empty()) {
    if (counts_.not_turned++ == 0) counts_.first_not_turned = entry.line;
    return;
  }
  std::string source = entry.word;
  if (!entry.note.empty()) source += " " + entry.note;
  for (Translation& translation : list.translations) {
    made_.word = std::move(translation.word);
    made_.meaning = source;
    if (!translation.context.empty()) made_.meaning += " " + translation.context;
    made_.note.clear();
    made_.line = entry.line;
    ++counts_.words;
    sink(made_);
  }
}

std::string Reversal::refusal() const {
  if (counts_.entries == 0 || counts_.not_turned * 2 <= counts_.entries) return {};
  return "cannot be turned around: only " + std::to_string(counts_.entries - counts_.not_turned) +
         " of its " + count_of(counts_.entries, "meaning", "meanings") +
         " list translations that can be words to look up (the others are sentences, "
         "definitions or references); give a source for the other direction instead";
}

void Reversal::report(std::ostream& out) const {
  out << "  turned " << count_of(counts_.entries - counts_.not_turned, "entry", "entries")
      << " around into " << count_of(counts_.words, "word", "words")
      << ", one for each translation their meanings list\n";
  if (counts_.not_turned > 0) {
    out << "  left out " << count_of(counts_.not_turned, "entry", "entries")
        << " whose meaning lists no translation that can be a word (the first on line "
        << counts_.first_not_turned << ")\n";
  }
  if (counts_.without_word > 0) {
    out << "  left out "
        << count_of(counts_.without_word, "sense or list item", "senses or list items")
        << " holding only tags or a pronunciation\n";
  }
  if (counts_.sentences > 0) {
    out << "  left out " << count_of(counts_.sentences, "list item", "list items")
        << " that read as sentences (a capital, three words or more and a full stop, ! or ?"
        << " at the end; or more than " << kMaxTranslationWords << " words)\n";
  }
}

}  // namespace lexideck::tools
