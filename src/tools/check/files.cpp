// The configuration, dictionary and help file checks.
#include "tools/check/files.hpp"

#include "failure.hpp"
#include "tools/check/hidden.hpp"

namespace lexideck::tools {
namespace {

using fieldfile::ChannelTable;
using fieldfile::FieldPosition;
using fieldfile::FieldTraits;

std::uint64_t line_ends_in(const std::string& value) {
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\n') {
      ++n;
    } else if (value[i] == '\r') {
      ++n;
      if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
    }
  }
  return n;
}

bool is_end_of_data(const Failure& failure) {
  return failure.number() == static_cast<int>(FailureNumber::kInputPastEndOfFile);
}

void report(ProblemLog& log, ProblemKind kind, const std::string& file, const FieldPosition& where,
            std::string text) {
  log.report({kind, file, where, std::move(text)});
}

void report_line_feeds(ProblemLog& log, const std::string& file, const FieldPosition& where,
                       const std::string& value) {
  report(log, ProblemKind::kLineFeeds, file, where,
         "line feed without carriage return: the lines here read as one field " +
             shown_value(value) + " (save the file with CR LF line ends)");
}

// A failure other than the end of the data: the program stops reading the file there too.
void report_read_failure(ProblemLog& log, const std::string& file, const FieldPosition& where,
                         const Failure& failure, std::string_view consequence) {
  const bool too_long = failure.number() == static_cast<int>(FailureNumber::kIllegalFunctionCall);
  std::string text = too_long ? "field over 32767 characters" : "cannot read on";
  text += " (error " + std::to_string(failure.number()) + ": " + std::string(failure.message()) +
          "): " + std::string(consequence);
  report(log, too_long ? ProblemKind::kFieldTooLong : ProblemKind::kReadFailure, file, where,
         std::move(text));
}

}  // namespace

std::optional<LineTally::Line> LineTally::add(const FieldPosition& position,
                                              const std::string& value, const FieldTraits& traits) {
  std::uint64_t line = position.line;
  if (current_ && continues_on_ == position.line) line = current_->number;
  continues_on_ = traits.quoted ? position.line + line_ends_in(value) : 0;
  if (current_ && current_->number == line) {
    ++current_->fields;
    current_->lone_empty = false;
    return std::nullopt;
  }
  std::optional<Line> done = current_;
  current_ = Line{line, position, 1, value.empty() && !traits.quoted};
  return done;
}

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
  return result;
}

DictionaryCheck check_dictionary(ChannelTable& channels, int channel, const std::string& file,
                                 ProblemLog& log, const FieldObserver& observer) {
  DictionaryCheck result;
  HiddenEntryFinder hidden;
  LineTally tally;
  bool pairs_per_line = false;  // the first line holds a word and its meaning
  bool first_line = true;
  bool saw_line_feeds = false;
  std::optional<FieldPosition> pending_empty_word;  // first on its line: maybe an empty line

  auto finish_line = [&](const LineTally::Line& line, bool last) {
    if (line.lone_empty) {
      report(log, ProblemKind::kEmptyLine, file, line.first,
             "empty line: it reads as an empty field and shifts every later word and meaning by "
             "one");
    } else if (pending_empty_word) {
      report(log, ProblemKind::kEmptyWord, file, *pending_empty_word,
             "empty word: this entry is found only by an empty search word");
    }
    pending_empty_word.reset();
    if (first_line) {
      pairs_per_line = line.fields == 2;
      first_line = false;
    } else if (pairs_per_line && !saw_line_feeds && !line.lone_empty && line.fields % 2 == 1) {
      // A last word alone on the last line is the word without a meaning, reported below; after
      // a failure the last line is cut short.
      if (last && (!result.read_to_end || (line.fields == 1 && result.fields % 2 == 1))) return;
      std::string text = line.fields == 1 ? "line holds one field" :
                         "line holds " + std::to_string(line.fields) + " fields";
      text += " where the lines before hold a word and a meaning: ";
      text += line.fields == 1 ? "a missing word or meaning?" : "a value with an unquoted comma?";
      text += " It shifts every later word and meaning by one";
      if (line.fields > 1) text += " (quote values that hold a comma)";
      report(log, ProblemKind::kSplitLine, file, line.first, std::move(text));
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
        report_read_failure(log, file, channels.last_field_position(channel), failure,
                            "the program stops reading here, so no entry from here on is ever "
                            "found");
      }
      break;
    }
    const FieldPosition where = channels.last_field_position(channel);
    const FieldTraits traits = channels.last_field_traits(channel);
    if (observer) observer(result.fields, value);
    if (auto done = tally.add(where, value, traits)) finish_line(*done, false);
    if (traits.joined_line_feeds) {
      saw_line_feeds = true;
      report_line_feeds(log, file, where, value);
    }
    if (result.fields % 2 == 0) {
      word = value;
      word_position = where;
      if (word.empty()) {
        if (tally.current()->fields == 1) {
          pending_empty_word = where;
        } else {
          report(log, ProblemKind::kEmptyWord, file, where,
                 "empty word: this entry is found only by an empty search word");
        }
      }
    } else {
      ++result.entries;
      if (!word.empty()) hidden.add(word, word_position);
    }
    ++result.fields;
  }
  if (auto done = tally.finish()) finish_line(*done, true);

  if (result.read_to_end && result.fields % 2 == 1) {
    report(log, ProblemKind::kWordWithoutMeaning, file, word_position,
           "the last word " + shown_value(word) + " has no meaning (the file holds " +
               count_of(result.fields, "field", "fields") +
               ", an odd number), so it is never found");
  }

  for (const auto& h : hidden.find()) {
    const std::string_view key = hidden.key(h.entry);
    const FieldPosition earlier = hidden.position(h.found_as);
    std::string text = shown_value(key, kTypedWordLimit);
    if (hidden.cut(h.entry)) text.insert(text.size() - 1, "...");
    if (key == hidden.key(h.found_as) && !hidden.cut(h.entry) && !hidden.cut(h.found_as)) {
      text += " can never be shown: the entry on line " + std::to_string(earlier.line) +
              " has the same word and is found first";
    } else {
      text += " can never be shown: looking it up";
      if (hidden.cut(h.entry)) text += " (its first 29 characters, all that can be typed)";
      text += " finds " + shown_value(hidden.key(h.found_as), kTypedWordLimit);
      if (hidden.cut(h.found_as)) text.insert(text.size() - 1, "...");
      text += " on line " + std::to_string(earlier.line) + " first";
    }
    report(log, ProblemKind::kHiddenEntry, file, hidden.position(h.entry), std::move(text));
    ++result.hidden;
  }
  return result;
}

HelpCheck check_help_file(ChannelTable& channels, int channel, const std::string& file,
                          ProblemLog& log) {
  HelpCheck result;
  LineTally tally;
  std::optional<LineTally::Line> first_split;
  std::optional<FieldPosition> first_unshown;  // where field 23 began
  auto finish_line = [&](const LineTally::Line& line) {
    if (line.fields < 2) return;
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
    if (result.lines == kHelpLines + 1) first_unshown = where;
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
      report(log, ProblemKind::kHelpLineCount, file, *first_unshown, std::move(text));
    } else {
      text += result.lines < kHelpLines / 2 ? ": showing page 1" : ": turning to page 2";
      text += " fails with \"Input past end of file\" and ends the program";
      report(log, ProblemKind::kHelpLineCount, file, end_position, std::move(text));
    }
  }
  return result;
}

}  // namespace lexideck::tools
