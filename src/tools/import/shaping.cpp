// The sense parser, the layout of an entry's screens, the continuations' words and the pass
// that writes them in order.
#include "tools/import/shaping.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>

#include "datafiles/data_files.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/check/hidden.hpp"

namespace lexideck::tools {
namespace {

constexpr auto kNone = std::string_view::npos;
// A longer word is labelled with what can be typed of it and "...".
constexpr std::size_t kShownWord = 32;
// The sense a sense's details belong to is named by at most this much of its first translation.
constexpr std::size_t kLeadLimit = 30;
// A sense too long for any screen starts on the screen before only when this much room is left
// there (two rows); less would cut it into a scrap.
constexpr std::size_t kMinimumFill = 160;
constexpr std::string_view kDetailsSeparator = " | ";
// In parentheses as the label is, so it never reads as the details of a sense "more".
constexpr std::string_view kMore = " (more: ";
// What begins a sense's details in FreeDict's text, and an example's middle: '"ein Haus bauen"
// - build a house' (the double quotes become single ones only when the file is written).
constexpr std::string_view kMarkers[] = {"Note: ", "Synonym: ", "Synonyms: ", "see: "};
constexpr std::string_view kExampleMiddle = "\"  - ";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

std::size_t skip_blanks(std::string_view s, std::size_t at) {
  while (at < s.size() && is_blank(s[at])) ++at;
  return at;
}

// Runs of blanks as one.
std::string single_blanks(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (is_blank(c) && (out.empty() || out.back() == ' ')) continue;
    out += is_blank(c) ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool word_starts_at(std::string_view text, std::size_t at) {
  return at == 0 || is_blank(text[at - 1]);
}

// The first place where `pattern` begins a word of `text`.
std::size_t find_word(std::string_view text, std::string_view pattern) {
  for (auto at = text.find(pattern); at != kNone; at = text.find(pattern, at + 1)) {
    if (word_starts_at(text, at)) return at;
  }
  return kNone;
}

// A note, an example, a cross-reference, or one reference of a list ("{Häuser}, {frei Haus}").
bool begins_item(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  if (text[at] == '"' || text[at] == '{') return true;
  const std::string_view rest = text.substr(at);
  return std::any_of(std::begin(kMarkers), std::end(kMarkers),
                     [&](std::string_view marker) { return rest.starts_with(marker); });
}

// Where a sense's notes, examples and cross-references begin.
std::size_t details_start(std::string_view text) {
  std::size_t first = kNone;
  for (const std::string_view marker : kMarkers) first = std::min(first, find_word(text, marker));
  const auto middle = text.find(kExampleMiddle);
  if (middle != kNone) first = std::min(first, std::min(find_word(text, "\""), middle));
  return first;
}

// The end of the bracketed item (/.../, (...), <...> or [...]) that opens at `at`, when a blank
// or the end follows it.
std::size_t item_end(std::string_view text, std::size_t at) {
  char close = 0;
  switch (text[at]) {
    case '/': close = '/'; break;
    case '(': close = ')'; break;
    case '<': close = '>'; break;
    case '[': close = ']'; break;
    default: return kNone;
  }
  const auto end = text.find(close, at + 1);
  if (end == kNone || (end + 1 < text.size() && !is_blank(text[end + 1]))) return kNone;
  return end + 1;
}

// The translation up to its first comma outside brackets: what the sense means first.
std::string_view first_alternative(std::string_view translation) {
  int depth = 0;
  for (std::size_t i = 0; i < translation.size(); ++i) {
    const char c = translation[i];
    if (c == '(' || c == '<' || c == '[' || c == '{') {
      ++depth;
    } else if ((c == ')' || c == '>' || c == ']' || c == '}') && depth > 0) {
      --depth;
    } else if (c == ',' && depth == 0) {
      return trim(translation.substr(0, i));
    }
  }
  return translation;
}

// "house" for "house <n>, home <n>": the first translation without its tags, kept short.
std::string lead_of(std::string_view translation) {
  std::string lead;
  int depth = 0;
  for (const char c : first_alternative(translation)) {
    if (c == '<' || c == '[') {
      ++depth;
    } else if ((c == '>' || c == ']') && depth > 0) {
      --depth;
    } else if (depth == 0) {
      lead += c;
    }
  }
  lead = single_blanks(lead);
  if (lead.size() > kLeadLimit) {
    const auto blank = lead.rfind(' ', kLeadLimit - 3);
    lead.resize(blank == std::string::npos || blank == 0 ? kLeadLimit - 3 : blank);
    lead += "...";
  }
  return lead;
}

// A word as a meaning may show it: a line end or tab in it (a CSV source can hold them) would
// move the text after it, and a double quote be mended otherwise than in the word itself.
std::string printable(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (c == '"') c = '\'';
  }
  return out;
}

std::string shown_word(std::string_view word) {
  if (word.size() <= kShownWord) return printable(word);
  return printable(trim(word.substr(0, datafiles::kTypedLetters))) + "...";
}

// A piece of a screen: one sense's translation, or one sense's details.
struct Piece {
  bool translation = true;
  std::string_view head;  // printed unless the translation before it on the screen has the same
  std::string lead;       // in front, with ": " (a longer word, or the sense details belong to)
  std::string text;
  std::size_t number = 0;  // numbered style: the sense's number
};

// Where senses go first: general ones, then those listed as the word's plural (FreeDict gives a
// word that is also a plural the plural's senses too, under "<pl>"), then those with a domain or
// register tag on the sense or on its first translation.
int rank_of(const SenseParts& parts) {
  if (!parts.domain.empty() || first_alternative(parts.translation).find('[') != kNone) return 2;
  return parts.head == "<pl>" ? 1 : 0;
}

std::vector<Piece> pieces_of(const std::vector<MergedSense>& senses, const Layout& layout,
                             bool& reordered) {
  std::vector<Piece> pieces;
  const bool numbered = layout.style == MergeStyle::kNumbered;
  if (!layout.options.translations_first) {
    for (std::size_t i = 0; i < senses.size(); ++i) {
      Piece piece;
      piece.lead = std::string(senses[i].word);
      piece.text = std::string(trim(senses[i].meaning));
      piece.number = numbered && senses.size() > 1 ? i + 1 : 0;
      pieces.push_back(std::move(piece));
    }
    return pieces;
  }
  struct Parsed {
    SenseParts parts;
    std::string_view own_word;
    int rank;
  };
  std::vector<Parsed> parsed;
  for (const MergedSense& sense : senses) {
    const SenseParts parts = parse_sense(sense.meaning);
    parsed.push_back({parts, sense.word, rank_of(parts)});
  }
  std::vector<std::size_t> order(parsed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return parsed[a].rank < parsed[b].rank; });

  // A sense of details alone is named by its details' lead; one of nothing still by its word.
  const auto has_translation = [](const Parsed& p) {
    return !p.parts.head.empty() || !p.parts.domain.empty() || !p.parts.translation.empty() ||
           (p.parts.details.empty() && !p.own_word.empty());
  };
  const std::size_t translations =
      static_cast<std::size_t>(std::count_if(parsed.begin(), parsed.end(), has_translation));
  std::size_t number = 0;
  for (const std::size_t i : order) {
    const Parsed& p = parsed[i];
    if (!has_translation(p)) continue;
    Piece piece;
    piece.head = p.parts.head;
    piece.lead = std::string(p.own_word);
    piece.text = single_blanks(p.parts.domain);
    if (!piece.text.empty() && !p.parts.translation.empty()) piece.text += ' ';
    piece.text.append(p.parts.translation);
    piece.number = numbered && translations > 1 ? ++number : 0;
    pieces.push_back(std::move(piece));
  }
  // Details in the senses' order, those with examples first: they show the word in use, where
  // a sense with notes and cross-references alone would fill the first screen with lists.
  std::vector<std::size_t> details(order.size());
  for (std::size_t n = 0; n < order.size(); ++n) details[n] = n;
  std::stable_partition(details.begin(), details.end(), [&](std::size_t n) {
    return parsed[order[n]].parts.details.find(kExampleMiddle) != kNone;
  });
  for (const std::size_t n : details) {
    const Parsed& p = parsed[order[n]];
    if (p.parts.details.empty()) continue;
    Piece piece;
    piece.translation = false;
    if (parsed.size() > 1) piece.lead = lead_of(p.parts.translation);
    if (piece.lead.empty()) piece.lead = std::string(p.own_word);
    piece.text = std::string(p.parts.details);
    pieces.push_back(std::move(piece));
    // Details anywhere but after the last translation now follow translations they came before.
    if (n + 1 < order.size()) reordered = true;
  }
  for (std::size_t i = 0; i < order.size(); ++i) reordered = reordered || order[i] != i;
  return pieces;
}

// A screen being filled.
struct Screen {
  std::string body;
  std::string_view head;          // of the last translation on it
  bool last_translation = false;  // the last piece on it is a translation
};

// The piece as it goes onto `screen`, the separator from the piece before included.
std::string render(const Piece& piece, const Screen& screen, bool numbered) {
  std::string out;
  if (!screen.body.empty()) {
    out = piece.translation && screen.last_translation ? (numbered ? " " : "; ")
                                                       : std::string(kDetailsSeparator);
  }
  if (piece.number > 0) out += std::to_string(piece.number) + ". ";
  if (!piece.lead.empty()) {
    out += piece.lead;
    out += ": ";
  }
  if (!piece.head.empty() &&
      (screen.body.empty() || piece.head != screen.head || !piece.lead.empty())) {
    out.append(piece.head);
    out += ' ';
  }
  out += piece.text;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void put(Screen& screen, const Piece& piece, const std::string& rendered) {
  screen.body += rendered;
  if (piece.translation) screen.head = piece.head;
  screen.last_translation = piece.translation;
}

// True when all of `pieces` fit on `screen` within `limit` characters.
bool all_fit(const std::deque<Piece>& pieces, Screen screen, std::size_t limit, bool numbered) {
  for (const Piece& piece : pieces) {
    put(screen, piece, render(piece, screen, numbered));
    if (screen.body.size() > limit) return false;
  }
  return true;
}

// Where to cut `text` to keep at most `room` characters of it: before its last note, example or
// reference in the second half of the room, else at its last blank, else anywhere.
std::size_t cut_point(std::string_view text, std::size_t room) {
  if (text.size() <= room) return text.size();
  for (std::size_t i = std::min(room, text.size() - 1); i > room / 2; --i) {
    if (text[i] == ' ' && begins_item(text, i + 1)) return i;
  }
  for (std::size_t i = std::min(room, text.size() - 1); i > 0; --i) {
    if (text[i] == ' ') return i;
  }
  return room;
}

}  // namespace

SenseParts parse_sense(std::string_view meaning) {
  SenseParts parts;
  meaning = trim(meaning);
  // The head: items in slashes, parentheses or angle brackets, up to the last that is no
  // parenthesis ("(went, gone) <v>"; "(sich) verlaufen" has none).
  std::size_t head_end = 0;
  for (std::size_t at = 0; at < meaning.size() && meaning[at] != '[';) {
    const auto end = item_end(meaning, at);
    if (end == kNone) break;
    if (meaning[at] != '(') head_end = end;
    at = skip_blanks(meaning, end);
  }
  parts.head = trim(meaning.substr(0, head_end));
  std::size_t at = skip_blanks(meaning, head_end);
  const std::size_t domain_begin = at;
  std::size_t domain_end = at;
  while (at < meaning.size() && meaning[at] == '[') {
    const auto end = item_end(meaning, at);
    if (end == kNone) break;
    domain_end = end;
    at = skip_blanks(meaning, end);
  }
  parts.domain = meaning.substr(domain_begin, domain_end - domain_begin);
  const std::string_view rest = meaning.substr(at);
  const auto details = details_start(rest);
  parts.translation = trim(rest.substr(0, details));
  if (details != kNone) parts.details = trim(rest.substr(details));
  return parts;
}

Screens lay_out(std::string_view word, const std::vector<MergedSense>& senses, const Layout& layout,
                const std::function<std::string(std::size_t)>& name) {
  Screens result;
  const std::vector<Piece> all = pieces_of(senses, layout, result.reordered);
  std::deque<Piece> queue(all.begin(), all.end());
  const bool numbered = layout.style == MergeStyle::kNumbered;
  const bool split = layout.options.split;
  const std::size_t room = split ? layout.room : fieldfile::kMaxFieldLength;
  auto label = [&](std::size_t k) {
    std::string text;
    if (!layout.options.label) return text;
    text = '(';
    text += k == 1 ? shown_word(word) : name(k);
    text += ") ";
    return text;
  };
  auto more = [&](std::size_t k) { return std::string(kMore) + name(k + 1) + ")"; };

  std::size_t k = 1;
  std::string label_k = label(1);
  Screen screen;
  auto close = [&](bool continues) {
    std::string meaning = label_k + screen.body;
    if (continues) meaning += more(k);
    while (!meaning.empty() && meaning.back() == ' ') meaning.pop_back();
    result.meanings.push_back(std::move(meaning));
    screen = Screen{};
    label_k = label(++k);
  };

  while (!queue.empty()) {
    Piece& piece = queue.front();
    const std::string rendered = render(piece, screen, numbered);
    if (!split) {
      // One field: a piece that does not fit is left out with all after it, the first kept
      // regardless (the writer cuts it to a field).
      if (!screen.body.empty() && label_k.size() + screen.body.size() + rendered.size() > room) {
        result.left_out = queue.size();
        break;
      }
      put(screen, piece, rendered);
      queue.pop_front();
      continue;
    }
    const std::size_t limit = room - label_k.size() - more(k).size();
    if (screen.body.size() + rendered.size() <= limit) {
      put(screen, piece, rendered);
      queue.pop_front();
      continue;
    }
    if (all_fit(queue, screen, room - label_k.size(), numbered)) {
      for (const Piece& rest : queue) put(screen, rest, render(rest, screen, numbered));
      queue.clear();
      break;
    }
    const std::size_t left = limit > screen.body.size() ? limit - screen.body.size() : 0;
    if (!screen.body.empty()) {
      const std::size_t next_limit = room - label(k + 1).size() - more(k + 1).size();
      if (render(piece, Screen{}, numbered).size() <= next_limit || left < kMinimumFill) {
        close(true);
        continue;
      }
    }
    // Too long for any screen: as much as fits here, the rest on the next.
    Piece taken = piece;
    taken.text.clear();
    const std::size_t prefix = render(taken, screen, numbered).size() + 1;
    if (prefix >= left && (!piece.lead.empty() || !piece.head.empty())) {
      // Only a lead or head too long for the room leaves none: they become text, to be cut.
      std::string text = piece.lead.empty() ? std::string() : piece.lead + ": ";
      text.append(piece.head);
      if (!piece.head.empty() && !piece.text.empty()) text += ' ';
      piece.text = text + piece.text;
      piece.lead.clear();
      piece.head = {};
      continue;
    }
    const std::string_view text = piece.text;
    const std::size_t cut = cut_point(text, left > prefix ? left - prefix : 1);
    taken.text = std::string(trim(text.substr(0, cut)));
    put(screen, taken, render(taken, screen, numbered));
    piece.text = std::string(trim(text.substr(std::min(cut, text.size()))));
    piece.head = {};
    piece.number = 0;
    if (piece.text.empty()) queue.pop_front();
    if (!queue.empty()) close(true);
  }
  if (!screen.body.empty() || result.meanings.empty()) close(false);
  return result;
}

ContinuationNames::ContinuationNames(const EntryStore& store,
                                     const std::vector<EntryStore::Handle>& sorted)
    : store_(store), words_(sorted) {}

std::string ContinuationNames::name(std::string_view word, std::string_view separator,
                                    std::size_t digits, std::size_t screen) {
  std::string base = printable(typable_key(word));
  const std::size_t room = datafiles::kTypedLetters - separator.size() - digits;
  if (base.size() > room) {
    // Between words where that keeps most of it: "Büro der Vereinten 2", not "... Natione 2".
    const auto blank = base.rfind(' ', room);
    base.resize(blank != std::string::npos && blank >= room * 2 / 3 ? blank : room);
  }
  while (!base.empty() && is_blank(base.back())) base.pop_back();
  if (base.empty()) return {};
  return base + std::string(separator) + std::to_string(screen);
}

const std::vector<std::string_view>& ContinuationNames::separators() {
  // Long words alike in what is left of them need many: " #a" to " #z" after the plain ones.
  static const std::vector<std::string> kSeparators = [] {
    std::vector<std::string> all = {" ", " #", " +"};
    for (char letter = 'a'; letter <= 'z'; ++letter) all.push_back(std::string(" #") + letter);
    return all;
  }();
  static const std::vector<std::string_view> kViews(kSeparators.begin(), kSeparators.end());
  return kViews;
}

bool ContinuationNames::free(std::string_view name) const {
  // A word or a continuation that begins with `name` sorts at or after it.
  const auto word = std::lower_bound(
      words_.begin(), words_.end(), name,
      [&](EntryStore::Handle h, std::string_view n) { return store_.word(h) < n; });
  if (word != words_.end() && store_.word(*word).starts_with(name)) return false;
  const auto given = given_.lower_bound(name);
  return given == given_.end() || !std::string_view(*given).starts_with(name);
}

void ContinuationNames::give(std::string name) { given_.insert(std::move(name)); }

void emit_shaped_entries(const EntryStore& store, const OrderOptions& order,
                         const ShapeOptions& shape, MergeCounts& merged, ShapeCounts& counts,
                         const std::function<void(std::string_view word, std::string& meaning)>& take) {
  const std::vector<EntryStore::Handle> sorted = ordered_entries(store, order);
  ContinuationNames names(store, sorted);
  // Continuations not yet written, by word, each written before the first entry after it.
  std::map<std::string, std::string, std::less<>> waiting;
  auto write_first_waiting = [&] {
    take(waiting.begin()->first, waiting.begin()->second);
    waiting.erase(waiting.begin());
  };
  const Layout layout{order.merge, shape, kScreenMeaning};
  Layout whole = layout;
  whole.options.split = false;
  const auto no_name = [](std::size_t) { return std::string(); };

  // How each entry's further screens were named, by its group: an entry added for a lower-case
  // or plain-letter form copies its real entry's first screen, "(more: Haus 2)" included, and
  // lays it out again rather than holding it, so it must name the screens the same way (the
  // names are no longer free once the real entry took them).
  struct Naming {
    bool done = false;
    bool whole = false;         // one screen however long (no free names, or --whole-meanings)
    std::uint8_t separator = 0;  // into ContinuationNames::separators()
    std::uint8_t digits = 1;
  };
  std::vector<Naming> namings;
  const auto screens_named = [&](std::string_view word, const std::vector<MergedSense>& senses,
                                 const Naming& naming) {
    if (naming.whole) return lay_out(word, senses, whole, no_name);
    const std::string_view separator = ContinuationNames::separators()[naming.separator];
    return lay_out(word, senses, layout, [&](std::size_t k) {
      return ContinuationNames::name(word, separator, naming.digits, k);
    });
  };
  // The first time an entry is laid out: its names are chosen and taken, its continuations wait
  // for their place, and it is counted.
  const auto lay_out_first = [&](std::string_view word, const std::vector<MergedSense>& senses,
                                 Naming& naming) {
    Screens screens;
    std::vector<std::string> series;
    bool named = !shape.split;
    const auto& separators = ContinuationNames::separators();
    for (std::size_t s = 0; s < separators.size() && !named; ++s) {
      for (std::size_t digits = 1; !named; ++digits) {
        const auto name_of = [&](std::size_t k) {
          return ContinuationNames::name(word, separators[s], digits, k);
        };
        if (name_of(2).empty()) break;
        screens = lay_out(word, senses, layout, name_of);
        naming.separator = static_cast<std::uint8_t>(s);
        naming.digits = static_cast<std::uint8_t>(digits);
        if (screens.meanings.size() == 1) {
          named = true;
          break;
        }
        if (std::to_string(screens.meanings.size()).size() > digits) continue;
        series.clear();
        for (std::size_t k = 2; k <= screens.meanings.size(); ++k) series.push_back(name_of(k));
        named = std::all_of(series.begin(), series.end(),
                            [&](const std::string& n) { return names.free(n); });
        if (!named) series.clear();
        break;
      }
    }
    if (!named || !shape.split) {
      counts.kept_whole += !named;
      naming.whole = true;
      screens = lay_out(word, senses, whole, no_name);
      series.clear();
    }
    naming.done = true;
    if (screens.left_out > 0) {
      ++merged.cut;
      merged.senses_cut += screens.left_out;
    }
    counts.reordered += screens.reordered;
    if (screens.meanings.size() > 1) {
      ++counts.split;
      counts.screens += screens.meanings.size();
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
      names.give(series[i]);
      waiting.emplace(std::move(series[i]), std::move(screens.meanings[i + 1]));
    }
    return std::move(screens.meanings.front());
  };

  std::string first;
  std::string copy;
  emit_senses(store, sorted, order, merged,
              [&](std::size_t group, std::string_view word, const std::vector<MergedSense>& senses,
                  std::optional<std::string_view> added_word) {
                const std::string_view written = added_word ? *added_word : word;
                while (!waiting.empty() && waiting.begin()->first < written) write_first_waiting();
                if (group >= namings.size()) namings.resize(group + 1);
                Naming& naming = namings[group];
                first = naming.done ? std::move(screens_named(word, senses, naming).meanings.front())
                                    : lay_out_first(word, senses, naming);
                if (!added_word) {
                  take(word, first);
                  return;
                }
                copy_meaning_for_case_entry(word, first, copy);
                take(*added_word, copy);
              });
  while (!waiting.empty()) write_first_waiting();
}

}  // namespace lexideck::tools
