// The configuration, dictionary and help file checks.
#include "tools/check/files.hpp"

#include <algorithm>
#include <initializer_list>

#include "charset/cp437.hpp"
#include "failure.hpp"
#include "tools/check/hidden.hpp"
#include "tools/check/lost_letters.hpp"

namespace lexideck::tools {
namespace {

using fieldfile::ChannelTable;
using fieldfile::FieldPosition;
using fieldfile::FieldTraits;

// CR LF counts as one line end, a lone CR or a lone LF as one each: "a\r\nb\n\rc" gives 3.
// LineTally::add uses the count to find the line where a quoted field stops.
std::uint64_t line_ends_in(const std::string& value) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\n') {
      ++n;
    } else if (value[i] == '\r') {
      ++n;
      // Steps over the LF of a pair. Without this it would be counted again on the next turn.
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    }
  }
  return n;
}

// The reader tells the end of the file by throwing, so each reading loop asks this to tell a
// normal end from a real failure.
bool is_end_of_data(const Failure& failure) {
  return failure.number() == static_cast<int>(FailureNumber::kInputPastEndOfFile);
}

void report(ProblemLog& log, ProblemKind kind, const std::string& file, const FieldPosition& where,
            std::string text) {
  log.report({kind, file, where, std::move(text)});
}

void report_line_feeds(ProblemLog& log, const std::string& file, const FieldPosition& where,
                       std::string_view value) {
  report(log, ProblemKind::kLineFeeds, file, where,
         "line feed without carriage return: the lines here read as one field " +
             shown_value(value) + " (save the file with CR LF line ends)");
}

// A failure other than the end of the data: the program stops reading the file there too.
void report_read_failure(ProblemLog& log, const std::string& file, const FieldPosition& where,
                         const Failure& failure, std::string_view consequence) {
  // In this reader's failures an illegal function call is taken to mean a field past the length
  // limit. Every other number is reported as a general read failure.
  const bool too_long = failure.number() == static_cast<int>(FailureNumber::kIllegalFunctionCall);
  std::string text = too_long ? "field over 32767 characters" : "cannot read on";
  text += " (error " + std::to_string(failure.number()) + ": " + std::string(failure.message()) +
          "): " + std::string(consequence);
  report(log, too_long ? ProblemKind::kFieldTooLong : ProblemKind::kReadFailure, file, where,
         std::move(text));
}


// Where the program shows a dictionary's meaning: the result line on row 8 holds the word and
// " means : ", and a meaning that does not fit the rest of that row starts on row 9. Each screen
// clears rows 5 to 16 only, the animation draws over rows 19 to 29, and text past row 29 scrolls
// the screen up.
constexpr std::uint64_t kFirstMeaningRow = 9;
constexpr std::uint64_t kLastClearedRow = 16;
constexpr std::uint64_t kFirstAnimationRow = 19;
constexpr std::uint64_t kLastTextRow = 29;
constexpr std::size_t kMeaningRoom = datafiles::kCleanMeaningLength;
static_assert(kMeaningRoom == (kLastClearedRow - kFirstMeaningRow + 1) * kScreenColumns);

// The main menu's rows: the two directions are lines 1 and 2, Help, Info and End follow.
constexpr std::uint64_t kMenuRows[] = {6, 8, 10, 12, 14};

// The row where the program's printing of `items`, one after another from column 1 of `row`,
// ends: an item that does not fit the rest of a row starts on the next, a full row wraps, and
// carriage return and line feed end the row.
std::uint64_t last_row_printed(std::initializer_list<std::string_view> items, std::uint64_t row) {
  // The column the next character would take. It may stand one past the last column: the row is
  // then full, but the wrap waits until something more is printed.
  std::size_t column = 1;
  for (std::string_view item : items) {
    // The room left is the row less the columns used: at column 70 of 80 it is 11, so an item of
    // 12 moves down whole. At column 1 nothing is gained by moving, so an item longer than a row
    // starts where it is and wraps below.
    if (column != 1 && item.size() > kScreenColumns - (column - 1)) {
      ++row;
      column = 1;
    }
    for (const char c : item) {
      // Each of the two characters moves down a row by itself, so a CR LF pair inside an item
      // counts as two rows here, unlike in line_ends_in.
      if (c == '\r' || c == '\n') {
        ++row;
        column = 1;
        continue;
      }
      // The wrap is made just before a character that needs it. Text that exactly fills a row
      // therefore ends on that row and not on the one after.
      if (column > kScreenColumns) {
        ++row;
        column = 1;
      }
      ++column;
    }
  }
  return row;
}

// The row a meaning ends on, when it runs past the rows each screen clears; 0 when it fits.
std::uint64_t meaning_overflow_row(std::string_view meaning) {
  if (meaning.size() <= kMeaningRoom && meaning.find_first_of("\r\n") == std::string_view::npos) {
    return 0;
  }
  const std::uint64_t last = last_row_printed({meaning}, kFirstMeaningRow);
  return last > kLastClearedRow ? last : 0;
}

// A meaning that runs past the rows each screen clears, to row `last`: what the program does to
// the rest of it.
void report_long_meaning(ProblemLog& log, const std::string& file, const FieldPosition& where,
                         std::string_view word, std::string_view meaning, std::uint64_t last) {
  std::string text = "the meaning of " + shown_value(word, kTypedWordLimit) + " is " +
                     count_of(meaning.size(), "character", "characters") +
                     " long; the result screen clears rows 9 to 16 for it (" +
                     std::to_string(kMeaningRoom) + " characters), ";
  const std::string to_row = "but it runs to row " + std::to_string(last);
  if (last > kLastTextRow) {
    text += "but it runs past row 29: the screen scrolls up and the title goes with it";
  } else if (last >= kFirstAnimationRow) {
    text += to_row + ": the animation draws over " +
            (last == kFirstAnimationRow ? "row 19" : "rows 19 to " + std::to_string(last)) +
            ", and rows 17 and 18 stay on the screens that follow";
  } else {
    text += to_row + (last == kLastClearedRow + 1 ? ", which stays" : ": rows 17 and 18 stay") +
            " on the screens that follow";
  }
  report(log, ProblemKind::kMeaningTooLong, file, where, std::move(text));
}

bool is_ascii(std::string_view value) {
  // OR-ing all bytes together leaves the top bit set when at least one byte is 128 or more, so one
  // comparison at the end answers for the whole value. An empty value counts as ASCII.
  unsigned char high = 0;
  for (const char c : value) high |= static_cast<unsigned char>(c);
  return high < 0x80;
}

// Counts what the bytes 128 to 255 of a file look like: parts of well-formed UTF-8 sequences of
// two to four bytes, or bytes that cannot be UTF-8 (as most PC characters on their own are).
class Utf8Signs {
 public:
  void look_at(std::string_view value, const FieldPosition& where) {
    // Values without high bytes say nothing about the encoding and would change neither counter,
    // so the slower walk is left out for them.
    if (is_ascii(value)) return;
    for (std::size_t i = 0; i < value.size();) {
      const auto lead = static_cast<unsigned char>(value[i]);
      if (lead < 0x80) {
        ++i;
        continue;
      }
      const std::size_t length = sequence_length(value.substr(i));
      if (length == 0) {
        ++other_;
        // Moves on by a single byte after a malformed one, so that a good sequence starting right
        // behind it is still recognised.
        ++i;
        continue;
      }
      // The place and a copy of the whole value are kept for the first sequence only, since the
      // report names just one example for the file.
      if (sequences_++ == 0) {
        first_ = where;
        first_value_ = value;
      }
      i += length;
    }
  }

  // Mostly well-formed sequences and at most a few other bytes: text written as UTF-8.
  bool looks_like_utf8() const { return sequences_ > 0 && sequences_ >= 9 * other_; }

  // Call this only after looks_like_utf8() has returned true; before a sequence is seen there is
  // no first position or value to name. `consequence` continues the sentence, so it starts in
  // lower case.
  void report(ProblemLog& log, const std::string& file, std::string_view consequence) const {
    log.report({ProblemKind::kLooksLikeUtf8, file, first_,
                "looks like UTF-8: " + count_of(sequences_, "character is", "characters are") +
                    " written as UTF-8 byte sequences (the first in " + shown_value(first_value_) +
                    ", as the program shows it), but the program reads the PC character set "
                    "(code page 437), " + std::string(consequence)});
  }

 private:
  // The length of the well-formed UTF-8 sequence at the front of `text`, or 0. A malformed one
  // is taken as one byte, which a well-formed sequence beginning with a byte of 128 up never is.
  static std::size_t sequence_length(std::string_view text) {
    std::string_view rest = text;
    charset::take_utf8(rest);
    const std::size_t length = text.size() - rest.size();
    return length > 1 ? length : 0;
  }

  // Counts characters, not bytes: the two bytes C3 A9 add one here, while two stray high bytes add
  // two to the other counter.
  std::uint64_t sequences_ = 0;
  std::uint64_t other_ = 0;
  FieldPosition first_;
  std::string first_value_;
};

// Reads the dictionary on the channel again from its start and calls `take(entry, word,
// position)` for the first `entries` entries; false when the file cannot be read so far again.
template <typename Take>
bool read_entries_again(ChannelTable& channels, int channel, const std::string& path,
                        std::uint64_t entries, Take&& take) {
  // The channel is still open from the reading before, so it is closed first. The caller must have
  // fetched the path by then.
  channels.close_channel(channel);
  try {
    channels.open_for_reading(path, channel);
    for (std::uint64_t entry = 0; entry < entries; ++entry) {
      const std::string_view word = channels.read_field_view(channel);
      // The position is that of the field read last, so it has to be asked for before the next
      // line reads the meaning. The word is only a view, and a callback that wants to keep it
      // makes a copy.
      take(entry, word, channels.last_field_position(channel));
      channels.read_field_view(channel);
    }
  } catch (const Failure&) {
    // Reaching the end of the data lands here as well, because a file that now holds fewer entries
    // has changed. Calls of `take` made before the failure are not undone.
    return false;
  }
  return true;
}

// What a report needs of an entry named in it.
struct NamedEntry {
  std::string word;
  FieldPosition position;
};

std::string hidden_entry_text(const NamedEntry& hidden, const NamedEntry& found) {
  const std::string_view key = typable_key(hidden.word);
  const std::string shown = shown_value(hidden.word, kTypedWordLimit);
  const std::string found_shown = shown_value(found.word, kTypedWordLimit);
  const std::string on_line = " on line " + std::to_string(found.position.line) + " first";
  // Equal words are told apart first, since a plain duplicate needs no talk of length limits or
  // control characters, even when the word has them.
  if (hidden.word == found.word) {
    return shown + " can never be shown: the entry on line " +
           std::to_string(found.position.line) + " has the same word and is found first";
  }
  // The key is shorter than what could be typed only when Enter or Esc cut it. "ab\rcd" has the
  // key "ab", and 2 < min(5, 29) means stopped; 40 plain letters give a key of 29, which is not
  // less than 29, so only the length limit applied.
  const bool stopped = key.size() < std::min(hidden.word.size(), kTypedWordLimit);
  if (!stopped) {
    std::string text = shown + " can never be shown: looking it up";
    if (hidden.word.size() > kTypedWordLimit) {
      text += " (its first 29 characters, all that can be typed)";
    }
    return text + " finds " + found_shown + on_line;
  }
  // The character that ended the key stands at index key.size(). That index is valid because this
  // point is reached only for a key cut inside the word.
  const std::string key_name =
      hidden.word[key.size()] == '\r' ? "Enter (code 13)" : "Esc (code 27)";
  if (key.empty()) {
    return shown + " can never be shown: it begins with " + key_name +
           ", which ends word entry, so only an empty word could find it, and that finds " +
           found_shown + on_line;
  }
  return shown + " can never be shown: " + key_name + " after its first " +
         count_of(key.size(), "character", "characters") +
         " ends word entry, and looking up " + shown_value(key) + " finds " + found_shown +
         on_line;
}

// Finds the entries no lookup reaches and reports the first ones (all with --all) in file order.
std::uint64_t report_hidden_entries(HiddenEntryFinder& finder, ChannelTable& channels, int channel,
                                    const std::string& path, std::uint64_t entries,
                                    const std::string& file, ProblemLog& log) {
  // Zero means that every hidden entry is kept and reported, so the heap below is used only for a
  // limit above zero.
  const std::size_t limit = log.shown_per_kind();
  std::uint64_t hidden = 0;
  // The first `limit` in file order: a heap with the latest of them on top.
  std::vector<HiddenEntryFinder::Hidden> kept;
  const auto later = [](const HiddenEntryFinder::Hidden& a, const HiddenEntryFinder::Hidden& b) {
    // Comparing by smaller entry number makes the standard heap keep the largest number in front,
    // and the same comparison later sorts in file order.
    return a.entry < b.entry;
  };
  bool replayed = true;
  finder.find(
      [&](const HiddenEntryFinder::Add& add) {
        // The reading stands left of && so that it runs even after an earlier one failed. With the
        // operands swapped, a single failure would skip all later passes.
        replayed = read_entries_again(channels, channel, path, entries,
                                      [&](std::uint64_t entry, std::string_view word,
                                          const FieldPosition&) {
                                        // Empty words were not given to the finder on the first
                                        // reading, so they are left out here too. They still use
                                        // up an entry number, which keeps the numbers of both
                                        // readings the same.
                                        if (!word.empty()) add(word, entry);
                                      }) && replayed;
      },
      [&](const HiddenEntryFinder::Hidden& h) {
        ++hidden;
        if (limit == 0 || kept.size() < limit) {
          kept.push_back(h);
          if (limit != 0) std::push_heap(kept.begin(), kept.end(), later);
        } else if (h.entry < kept.front().entry) {
          // With a limit of 2 and entries 7 and 12 kept, hidden entry 5 takes the place of 12,
          // leaving 5 and 7. The finder reports in key order, so an early entry may come at any
          // time.
          std::pop_heap(kept.begin(), kept.end(), later);
          kept.back() = h;
          std::push_heap(kept.begin(), kept.end(), later);
        }
      });
  // File order is required below: the reading stops after kept.back(), and `next` moves through
  // the list only forwards.
  std::sort(kept.begin(), kept.end(), later);

  // One more reading, up to the last hidden entry kept, reports each as it comes. The entry a
  // lookup finds instead always comes earlier, so only those entries' words are held.
  std::vector<std::uint64_t> found_as;
  for (const auto& h : kept) found_as.push_back(h.found_as);
  std::sort(found_as.begin(), found_as.end());
  // Several hidden entries may be covered by the same one, so repeats are dropped and each word is
  // stored once. `found` has one slot for each number in this list, at the same index.
  found_as.erase(std::unique(found_as.begin(), found_as.end()), found_as.end());
  std::vector<NamedEntry> found(found_as.size());
  std::size_t next = 0;
  std::size_t reported = 0;
  if (!kept.empty()) {
    replayed = read_entries_again(
                   channels, channel, path, kept.back().entry + 1,
                   [&](std::uint64_t entry, std::string_view word, const FieldPosition& where) {
                     const auto at = std::lower_bound(found_as.begin(), found_as.end(), entry);
                     if (at != found_as.end() && *at == entry) {
                       // Filled before the test for a hidden entry below. The finding entry has
                       // the smaller number, so its slot is ready when a hidden entry refers to
                       // it.
                       found[static_cast<std::size_t>(at - found_as.begin())] = {std::string(word),
                                                                                 where};
                     }
                     // Entry numbers in `kept` are ascending and distinct, so comparing with the
                     // next one awaited is enough.
                     if (next == kept.size() || kept[next].entry != entry) return;
                     const auto f = std::lower_bound(found_as.begin(), found_as.end(),
                                                     kept[next].found_as);
                     const NamedEntry hidden_entry{std::string(word), where};
                     report(
                         log, ProblemKind::kHiddenEntry, file, where,
                         hidden_entry_text(hidden_entry,
                                           found[static_cast<std::size_t>(f - found_as.begin())]));
                     ++next;
                     ++reported;
                   }) &&
               replayed;
  }
  // Covers both the entries beyond the limit and those that a failed last reading did not get to,
  // so the total stays equal to the number the finder gave.
  log.add_unshown(ProblemKind::kHiddenEntry, file, hidden - reported);
  if (!replayed) {
    log.report({ProblemKind::kReadFailure, file, std::nullopt,
                "changed while it was checked: the entries that can never be shown may be "
                "counted wrong"});
  }
  return hidden;
}

// The two direction lines of the main menu, printed as the program prints them. One that runs on
// to the next menu line is covered by it (or covers the rows below), so a choice is lost.
void report_menu_lines(ProblemLog& log, const std::string& file, const ConfigurationCheck& config) {
  // Needs at least two fields; check_configuration calls this only when it has them.
  const std::string_view first = config.fields[0];
  const std::string_view second = config.fields[1];
  const struct {
    std::uint64_t row;
    std::string_view number;
    std::string_view from, to;
  } lines[] = {{kMenuRows[0], "     1 - ", first, second},
               {kMenuRows[1], "     2 - ", second, first}};
  // Points the report at the longer name, the likelier one to shorten. Names of equal length give
  // the first.
  const std::size_t longer = second.size() > first.size() ? 1 : 0;
  for (const auto& line : lines) {
    const std::uint64_t last = last_row_printed({line.number, line.from, " to ", line.to}, line.row);
    const auto* next = std::find_if(std::begin(kMenuRows), std::end(kMenuRows),
                                    [&](std::uint64_t row) { return row > line.row; });
    if (next == std::end(kMenuRows) || last < *next) continue;
    const std::string number(line.number.substr(5, 1));
    log.report({ProblemKind::kMenuLineSpills, file, config.positions[longer],
                "the language names make menu line " + number + " (" +
                    shown_value(std::string(line.number.substr(5)) + std::string(line.from) +
                                " to " + std::string(line.to)) +
                    ", on row " + std::to_string(line.row) + ") run on to row " +
                    std::to_string(last) + ", where the menu line on row " +
                    std::to_string(*next) + " is printed over it"});
  }
}

// The fifth field, after the second dictionary's name: the code page, in decimal digits.
void check_code_page_field(ChannelTable& channels, int channel, const std::string& file,
                           ProblemLog& log, ConfigurationCheck& config) {
  std::string value;
  try {
    channels.read_field(channel, value);
  } catch (const Failure& failure) {
    if (!is_end_of_data(failure)) {
      report_read_failure(log, file, channels.last_field_position(channel), failure,
                          "the program cannot start");
    }
    return;
  }
  const FieldPosition where = channels.last_field_position(channel);
  const std::optional<int> number = datafiles::code_page_number(value);
  const charset::CodePage* page = number ? charset::find_code_page(*number) : nullptr;
  if (page == nullptr) {
    std::string known;
    for (const int n : charset::known_code_pages()) {
      known += (known.empty() ? "" : ", ") + std::to_string(n);
    }
    report(log, ProblemKind::kUnknownCodePage, file, where,
           "the fifth field, " + shown_value(value) +
               ", names no code page the program knows (" + known +
               "): the program cannot start");
    return;
  }
  config.page = page;
  config.page_named = !value.empty();
}

}  // namespace

std::optional<LineTally::Line> LineTally::add(const FieldPosition& position,
                                              const std::string& value, const FieldTraits& traits) {
  std::uint64_t line = position.line;
  if (current_ && continues_on_ == position.line) line = current_->number;
  // Computed from where this field really begins, not from the line it is counted for. An unquoted
  // field sets 0, which stands for no continuation.
  continues_on_ = traits.quoted ? position.line + line_ends_in(value) : 0;
  if (current_ && current_->number == line) {
    ++current_->fields;
    current_->lone_empty = false;
    return std::nullopt;
  }
  std::optional<Line> done = current_;
  // A quoted empty field is a deliberate value, so only an unquoted one may mark an empty line.
  // The mark is dropped as soon as a second field joins the line.
  current_ = Line{line, position, 1, value.empty() && !traits.quoted};
  return done;
}

// The last line has no following field to complete it, so it must be collected here. A file
// without fields gives nothing, and the tally is left ready for another use.
std::optional<LineTally::Line> LineTally::finish() {
  std::optional<Line> done = current_;
  current_.reset();
  continues_on_ = 0;
  return done;
}

ConfigurationCheck check_configuration(ChannelTable& channels, int channel, const std::string& file,
                                       ProblemLog& log) {
  constexpr std::size_t kFields = 4;
  ConfigurationCheck result;
  std::string value;
  while (result.fields.size() < kFields) {
    try {
      channels.read_field(channel, value);
    } catch (const Failure& failure) {
      const FieldPosition where = channels.last_field_position(channel);
      if (!is_end_of_data(failure)) {
        report_read_failure(log, file, where, failure, "the program cannot start");
      } else {
        report(log, ProblemKind::kTooFewFields, file, where,
               "only " + count_of(result.fields.size(), "field", "fields") +
                   "; the program needs four (two language names, then the dictionary files "
                   "for each direction) and cannot start without them");
      }
      break;
    }
    const FieldPosition where = channels.last_field_position(channel);
    if (channels.last_field_traits(channel).joined_line_feeds) {
      report_line_feeds(log, file, where, value);
    }
    result.fields.push_back(value);
    result.positions.push_back(where);
  }
  if (result.fields.size() == kFields) check_code_page_field(channels, channel, file, log, result);
  if (result.fields.size() >= 2) report_menu_lines(log, file, result);
  return result;
}

namespace {

// What the reading of a dictionary finds, one finding at a time in file order: the work of the
// check hands each to its report, which puts it in words.
struct DictionaryFinding {
  ProblemKind kind;
  FieldPosition where;
  std::string_view word = {};   // the entry's word, for a finding about an entry
  std::string_view value = {};  // the field concerned: a meaning, a value read over line feeds
  std::uint64_t number = 0;  // the line's fields, the file's fields or the row a meaning runs to
  const Failure* failure = nullptr;  // what stopped the reading
};
using FindingSink = std::function<void(const DictionaryFinding&)>;

struct DictionaryReading {
  DictionaryCheck check;
  Utf8Signs signs;  // how much of the file looks like UTF-8
};

// The work: every field read once, as the program reads it, each finding handed to `note` and
// each entry's word to `hidden`.
DictionaryReading read_dictionary(ChannelTable& channels, int channel, HiddenEntryFinder& hidden,
                                  const FindingSink& note, const FieldObserver& observer) {
  DictionaryReading reading;
  DictionaryCheck& result = reading.check;
  LineTally tally;
  bool pairs_per_line = false;  // the first line holds a word and its meaning
  bool first_line = true;
  bool saw_line_feeds = false;
  std::optional<FieldPosition> pending_empty_word;  // first on its line: maybe an empty line

  auto finish_line = [&](const LineTally::Line& line, bool last) {
    if (line.lone_empty) {
      note({ProblemKind::kEmptyLine, line.first});
    } else if (pending_empty_word) {
      note({ProblemKind::kEmptyWord, *pending_empty_word});
    }
    pending_empty_word.reset();
    if (first_line) {
      pairs_per_line = line.fields == 2;
      first_line = false;
    } else if (pairs_per_line && !saw_line_feeds && !line.lone_empty && line.fields % 2 == 1) {
      // A last word alone on the last line is the word without a meaning, noted below; after
      // a failure the last line is cut short.
      if (last && (!result.read_to_end || (line.fields == 1 && result.fields % 2 == 1))) return;
      note({ProblemKind::kSplitLine, line.first, {}, {}, line.fields});
    }
  };

  std::string value;
  std::string word;
  FieldPosition word_position;
  for (;;) {
    try {
      channels.read_field(channel, value);
    } catch (const Failure& failure) {
      if (is_end_of_data(failure)) {
        result.read_to_end = true;
      } else {
        note({ProblemKind::kReadFailure, channels.last_field_position(channel), {}, {}, 0,
              &failure});
      }
      break;
    }
    const FieldPosition where = channels.last_field_position(channel);
    const FieldTraits traits = channels.last_field_traits(channel);
    if (observer) observer(result.fields, value);
    if (auto done = tally.add(where, value, traits)) finish_line(*done, false);
    if (traits.joined_line_feeds) {
      saw_line_feeds = true;
      note({ProblemKind::kLineFeeds, where, {}, value});
    }
    reading.signs.look_at(value, where);
    if (result.fields % 2 == 0) {
      word.swap(value);
      word_position = where;
      if (lost_letters(shown_page(), word)) note({ProblemKind::kLostLetters, where, word});
      if (word.empty()) {
        if (tally.current()->fields == 1) {
          pending_empty_word = where;
        } else {
          note({ProblemKind::kEmptyWord, where});
        }
      }
    } else {
      if (lost_letters(shown_page(), value)) note({ProblemKind::kLostLetters, where, word, value});
      if (const std::uint64_t last = meaning_overflow_row(value); last > 0) {
        note({ProblemKind::kMeaningTooLong, where, word, value, last});
      }
      if (!word.empty()) hidden.add(word, result.entries);
      ++result.entries;
    }
    ++result.fields;
  }
  if (auto done = tally.finish()) finish_line(*done, true);

  if (result.read_to_end && result.fields % 2 == 1) {
    note({ProblemKind::kWordWithoutMeaning, word_position, word, {}, result.fields});
  }
  return reading;
}

// The report: a finding in words, as the check prints it.
void report_finding(ProblemLog& log, const std::string& file, const DictionaryFinding& finding) {
  const FieldPosition& where = finding.where;
  switch (finding.kind) {
    case ProblemKind::kEmptyLine:
      report(log, finding.kind, file, where,
             "empty line: it reads as an empty field and shifts every later word and meaning by "
             "one");
      return;
    case ProblemKind::kEmptyWord:
      report(log, finding.kind, file, where,
             "empty word: this entry is found only by an empty search word");
      return;
    case ProblemKind::kSplitLine: {
      const std::uint64_t fields = finding.number;
      std::string text = fields == 1 ? "line holds one field" :
                         "line holds " + std::to_string(fields) + " fields";
      text += " where the lines before hold a word and a meaning: ";
      text += fields == 1 ? "a missing word or meaning?" : "a value with an unquoted comma?";
      text += " It shifts every later word and meaning by one";
      if (fields > 1) text += " (quote values that hold a comma)";
      report(log, finding.kind, file, where, std::move(text));
      return;
    }
    case ProblemKind::kLineFeeds:
      report_line_feeds(log, file, where, finding.value);
      return;
    case ProblemKind::kLostLetters:
      // A meaning with lost letters is never empty; a word's finding names no meaning.
      report(log, finding.kind, file, where,
             finding.value.empty() ? lost_word_text(finding.word)
                                   : lost_meaning_text(finding.word, finding.value));
      return;
    case ProblemKind::kMeaningTooLong:
      report_long_meaning(log, file, where, finding.word, finding.value, finding.number);
      return;
    case ProblemKind::kWordWithoutMeaning:
      report(log, finding.kind, file, where,
             "the last word " + shown_value(finding.word) + " has no meaning (the file holds " +
                 count_of(finding.number, "field", "fields") +
                 ", an odd number), so it is never found");
      return;
    default:  // a failure that stopped the reading
      report_read_failure(log, file, where, *finding.failure,
                          "the program stops reading here, so no entry from here on is ever "
                          "found");
      return;
  }
}

}  // namespace

DictionaryCheck check_dictionary(ChannelTable& channels, int channel, const std::string& file,
                                 ProblemLog& log, const FieldObserver& observer) {
  HiddenEntryFinder hidden;
  DictionaryReading reading = read_dictionary(
      channels, channel, hidden,
      [&](const DictionaryFinding& finding) { report_finding(log, file, finding); }, observer);
  if (reading.signs.looks_like_utf8()) {
    reading.signs.report(log, file,
                         "so it shows these characters as others and a word typed with them never "
                         "matches; write the dictionary with lexideck-dict import, which converts "
                         "UTF-8");
  }
  const std::string path = channels.opened_path(channel);
  reading.check.hidden = report_hidden_entries(hidden, channels, channel, path,
                                               reading.check.entries, file, log);
  return reading.check;
}

HelpCheck check_help_file(ChannelTable& channels, int channel, const std::string& file,
                          ProblemLog& log) {
  HelpCheck result;
  Utf8Signs signs;
  LineTally tally;
  std::optional<LineTally::Line> first_split;
  std::optional<FieldPosition> first_unshown;  // where field 23 began
  auto finish_line = [&](const LineTally::Line& line) {
    // A help line should be one field, so no pattern has to be learned from the first line as in a
    // dictionary.
    if (line.fields < 2) return;
    // Kept as the probable cause in case the file turns out to have too many lines.
    if (!first_split) first_split = line;
    report(log, ProblemKind::kSplitLine, file, line.first,
           "line holds " + std::to_string(line.fields) +
               " fields: an unquoted comma splits it and moves every later line down (quote the "
               "line)");
  };

  std::string value;
  FieldPosition end_position;
  bool read_to_end = false;
  for (;;) {
    try {
      channels.read_field(channel, value);
    } catch (const Failure& failure) {
      end_position = channels.last_field_position(channel);
      if (is_end_of_data(failure)) {
        read_to_end = true;
      } else {
        report_read_failure(log, file, end_position, failure,
                            "the program cannot show the help pages");
      }
      break;
    }
    const FieldPosition where = channels.last_field_position(channel);
    const FieldTraits traits = channels.last_field_traits(channel);
    ++result.lines;
    // Each field counts as one help line, so this is true once, at field 23, and marks where the
    // surplus begins.
    if (result.lines == kHelpLines + 1) first_unshown = where;
    signs.look_at(value, where);
    if (auto done = tally.add(where, value, traits)) finish_line(*done);
    if (traits.joined_line_feeds) report_line_feeds(log, file, where, value);
    if (const std::uint64_t ends = line_ends_in(value); traits.quoted && ends > 0) {
      report(log, ProblemKind::kHelpLineEnd, file, where,
             "quoted line runs on over " + std::to_string(ends + 1) +
                 " lines: a missing closing quote? Each help line shows on one row");
    }
    if (value.size() > kScreenColumns) {
      report(log, ProblemKind::kHelpLineTooWide, file, where,
             "line is " + std::to_string(value.size()) +
                 " columns wide; the screen has 80, so the rest wraps onto the next row and the "
                 "next line covers it");
    }
  }
  if (auto done = tally.finish()) finish_line(*done);
  if (signs.looks_like_utf8()) {
    signs.report(log, file,
                 "so the help pages show these characters as others; write it in the PC "
                 "character set (lexideck-dict init writes a help file that is)");
  }

  // The count means something only for a file read to its end; a failure has already been reported
  // by itself.
  if (read_to_end && result.lines != kHelpLines) {
    std::string text = "reads as " + count_of(result.lines, "help line", "help lines") + " where " +
                       std::to_string(kHelpLines) + " are wanted (two pages of 11)";
    if (result.lines > kHelpLines) {
      if (first_split) {
        text += ": line " + std::to_string(first_split->number) +
                " most likely holds an unquoted comma";
      } else {
        text += ": the program never shows the lines from here on";
      }
      // The position is set here, since more than 22 fields means that field 23 was met.
      report(log, ProblemKind::kHelpLinesNeverShown, file, *first_unshown, std::move(text));
    } else {
      // Each page takes 11 lines. With 7 lines page 1 already runs out; with 15 it is shown in
      // full, and the program ends on turning to page 2.
      text += result.lines < kHelpLines / 2 ? ": showing page 1" : ": turning to page 2";
      text += " fails with \"Input past end of file\" and ends the program";
      report(log, ProblemKind::kHelpTooFewLines, file, end_position, std::move(text));
    }
  }
  return result;
}

}  // namespace lexideck::tools
