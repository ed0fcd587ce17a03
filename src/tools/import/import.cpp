// The import run and its report.
#include "tools/import/import.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "charset/cp437.hpp"
#include "charset/transliteration.hpp"
#include "failure.hpp"
#include "fieldfile/file_names.hpp"
#include "tools/check/problems.hpp"
#include "tools/commands.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/language_header.hpp"
#include "tools/import/lost_letters_tally.hpp"
#include "tools/import/reversal.hpp"
#include "tools/import/stardict.hpp"
#include "tools/import/writer.hpp"
#include "tools/working_directory.hpp"

namespace lexideck::tools {
namespace {

// Runs one import from source to dictionary file and tells what was changed on the way. The work
// comes first: run_import reads and encodes the entries, writes them at once or holds them in an
// EntryStore until they are ordered, and stages the file. Failures it catches come back as a
// status and message in the ImportResult, next to the counts gathered so far. import_dictionary
// then puts the staged file in place before calling report_import, so that a failure of that last
// step is reported too.
constexpr std::size_t kListed = 8;  // characters named in the report, most frequent first

std::string spelled_as(const charset::CodePage& page, char32_t character) {
  // The plain spelling is in the bytes of the code page and is turned back into UTF-8 for the
  // report; an empty one means that nothing is written for the character.
  const charset::PlainSpelling spelling = charset::plain_spelling(page, character);
  if (spelling.text.empty()) return "dropped";
  return "as " + page.to_utf8(spelling.text);
}

// "U+0133 (ĳ) as ij 1200, ...": the most frequent characters of a count table.
std::string listing(const std::map<char32_t, std::uint64_t>& counts, bool with_spelling,
                    const charset::CodePage& page = charset::default_code_page()) {
  // The map yields characters in code point order and the stable sort keeps that among equal
  // counts, so the same input gives the same text on each run.
  std::vector<std::pair<char32_t, std::uint64_t>> sorted(counts.begin(), counts.end());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string text;
  for (std::size_t i = 0; i < sorted.size() && i < kListed; ++i) {
    if (i > 0) text += ", ";
    text += describe_character(sorted[i].first);
    if (with_spelling) {
      text += ' ';
      text += spelled_as(page, sorted[i].first);
    }
    text += ' ';
    text += std::to_string(sorted[i].second);
  }
  if (sorted.size() > kListed) text += ", ...";
  return text;
}

// "the PC character set" for 437, the page's number for any other.
std::string the_page(const charset::CodePage& page) {
  return page.number() == 437 ? "the PC character set" : "code page " + std::to_string(page.number());
}

// The source file that `output` already is, if any (same device and inode).
std::optional<std::string> source_that_is(const std::string& output,
                                          const std::vector<std::string>& sources) {
  struct stat out_info;
  // An output that cannot be looked up, such as one that does not exist yet, matches no source.
  // Because stat follows symbolic links, an output that is a link to a source, or another path to
  // it, is recognized as well.
  if (::stat(output.c_str(), &out_info) != 0) return std::nullopt;
  for (const std::string& source : sources) {
    struct stat info;
    if (::stat(source.c_str(), &info) == 0 && info.st_dev == out_info.st_dev &&
        info.st_ino == out_info.st_ino) {
      return source;
    }
  }
  return std::nullopt;
}

// The flags are only ever raised, so one pair can be passed for both the word and the meaning of
// an entry, which then counts once however many of its fields were changed.
void mend(std::string& value, bool& mended, bool& truncated) {
  const Mending m = make_representable(value);
  mended = mended || m.quotes;
  truncated = truncated || m.truncated;
}

}  // namespace

// Source errors, output errors and exhausted memory are turned into a result here; other
// exceptions pass through to the caller. The file is only staged, so the caller has to put it in
// place.
ImportResult run_import(const ImportOptions& options) {
  ImportResult result;
  // Moves the result out, so it must be returned at once and the local one not used again.
  // Dropping the file keeps a failed result from being put in place, while the counts stay for the
  // report.
  const auto failed = [&](std::string error, int status = kExitFailed) {
    result.status = status;
    result.error = std::move(error);
    result.file.reset();
    return std::move(result);
  };
  try {
    const std::vector<std::string> sources = source_files(options.source, options.read.format);
    // Comes before the writer is made, and does not look at the force option.
    if (const auto same = source_that_is(options.output, sources)) {
      return failed(options.output + " is the source " + *same +
                    "; import never writes over its own source, not even with --force");
    }

    ImportTally& tally = result.tally;
    const charset::CodePage& page =
        options.page != nullptr ? *options.page : charset::default_code_page();
    Cp437Encoder encoder(page);
    set_shown_page(page);  // what the report quotes of the written file
    // A copy, because the page has to be filled in and the caller's options are const.
    OrderOptions order = options.order;
    order.cases.page = &page;  // lower case and plain letters of the page
    DictionaryWriter writer(options.output, options.force);
    // Only sorting or merging needs all entries at hand before the first is written. Otherwise
    // each goes straight to the writer as it is read, and the store stays empty.
    const bool keep = options.order.sort || options.order.merge != MergeStyle::kNone;
    EntryStore store;
    std::string word;
    // The last step for streamed and stored entries alike. The word arrives as a view, possibly
    // into the store, and is copied so that it can be mended; the meaning is mended in the
    // caller's own string.
    auto write = [&](std::string_view w, std::string& m) {
      word.assign(w);
      bool mended = false, truncated = false;
      mend(word, mended, truncated);
      mend(m, mended, truncated);
      tally.mended += mended;
      tally.truncated += truncated;
      ++tally.written;
      writer.add(word, m);
    };

    LostLetterTally& lost = result.lost;
    lost = LostLetterTally(page);
    // Takes one source entry, or one made by the reversal, through encoding to the store or the
    // writer. It changes the entry, since a note is put in front of the meaning before that is
    // encoded.
    const EntrySink take = [&](SourceEntry& s) {
      if (!s.note.empty()) s.meaning = s.note + " " + s.meaning;
      std::string w = encoder.encode(s.word);
      ++tally.words;
      // The encoder's counts speak of its latest call, so those of the word have to be read before
      // the meaning is encoded below.
      tally.exact_words += encoder.changed_by_last() == 0;
      tally.exact_letter_words += encoder.letters_changed_by_last() == 0;
      lost.word(s.word, w, encoder.replaced_by_last(), s.line);
      if (w.empty()) {
        // The count is tested before it is raised, so the line is kept for the first empty word
        // only. Such an entry is already in tally.words and the lost letters, but is not written.
        if (tally.empty_words++ == 0) tally.first_empty_word = s.line;
        return;
      }
      std::string m = encoder.encode(s.meaning);
      lost.meaning(s.meaning, m, encoder.replaced_by_last(), s.line);
      if (keep) {
        // The word as it will be written, before it is sorted: a quote made single after the
        // sort would put it out of order (a word beginning '' after one beginning 'D).
        bool word_mended = false, word_truncated = false;
        mend(w, word_mended, word_truncated);
        tally.mended += word_mended;
        tally.truncated += word_truncated;
        store.add(w, m);
      } else {
        write(w, m);
      }
    };
    // A header is looked for only when two languages are named, the source is TSV or CSV, and the
    // options do not already declare a header row.
    bool first_row = options.languages.size() == 2 && !options.read.columns.header &&
                     (options.read.format == SourceFormat::kTsv ||
                      options.read.format == SourceFormat::kCsv);
    // A StarDict reader leaves out the synonyms of a source turned around: they would only
    // repeat their headword's entry.
    SourceOptions read = options.read;
    read.reverse = options.reverse;
    read.page = &page;
    read_source(options.source, read, result.notes, [&](SourceEntry& s) {
      // The exchange clears the flag on the first entry whether or not it proves to be a header,
      // so a later row that names the languages is an ordinary entry.
      if (std::exchange(first_row, false) &&
          names_the_languages(s, options.languages[0], options.languages[1])) {
        result.header_line = s.line;
        return;
      }
      if (options.reverse) {
        // The reversal gets the same sink, so turned entries are encoded, counted and stored just
        // as direct ones are.
        result.reversal.turn(s, take);
      } else {
        take(s);
      }
    });
    // Asked once the whole source has been read, and before stored entries are emitted or the file
    // is staged.
    if (options.reverse && !result.reversal.refusal().empty()) {
      return failed(options.source + ": " + result.reversal.refusal() + "; nothing was written");
    }
    result.shaped_meanings = shapes_meanings(options.order, options.shape);
    // Without sorting or merging the entries were already written during the read, and neither
    // branch runs.
    if (keep && result.shaped_meanings) {
      emit_shaped_entries(store, order, options.shape, result.merged, result.shaped, write);
    } else if (keep) {
      emit_entries(store, order, result.merged, write);
    }
    // Taken after the read, because the encoding is done in the sink above and the counts are
    // complete only then.
    result.encoding = encoder.counts();
    result.from = !result.notes.index_file.empty()
                      ? result.notes.index_file + " and " + result.notes.data_file
                      : options.source;
    // Set before the test for an empty outcome, so that an import which leaves out every entry
    // still reports what it left out and why. A failure thrown earlier leaves it false, and then
    // only the error is printed.
    result.read = true;

    if (tally.written == 0) {
      return failed(options.source + ": no entries to write; nothing was written");
    }
    StagedDictionary staged = writer.stage();
    result.written = std::move(staged.written);
    result.file.emplace(std::move(staged.file));
    return result;
  } catch (const SourceError& error) {
    // A source error gets the remark that nothing was written; an output error is passed on in its
    // own words.
    return failed(std::string(error.what()) + "; nothing was written");
  } catch (const OutputError& error) {
    return failed(error.what());
  } catch (const std::bad_alloc&) {
    // As every command ends when memory runs out: status 2, not the 1 of a bad source.
    return failed("out of memory; nothing was written", kExitUsage);
  }
}

// Prints what was read and changed, then either the error or what was written. Most lines appear
// only when their count is above zero, so an import that changed little has a short report.
int report_import(const ImportOptions& options, const ImportResult& result, std::ostream& out,
                  std::ostream& err, std::string_view who) {
  const std::string prefix = std::string(who) + ": ";
  const charset::CodePage& page =
      options.page != nullptr ? *options.page : charset::default_code_page();
  if (result.read) {
    const SourceNotes& notes = result.notes;
    out << "read " << result.from << '\n';
    if (result.header_line > 0) {
      out << "  took line " << result.header_line
          << " for a header, not an entry: it names the two languages\n";
    }
    if (options.read.format == SourceFormat::kStardict) report_stardict(out, notes);
    if (notes.short_rows > 0) {
      out << "  left out " << count_of(notes.short_rows, "row", "rows") << " without column "
          << notes.columns_needed << " (the first on line " << notes.first_short_row << ")\n";
    }
    if (notes.database_entries > 0) {
      out << "  left out " << count_of(notes.database_entries, "entry", "entries")
          << " of information about the database\n";
    }
    if (notes.without_definition > 0) {
      out << "  left out " << count_of(notes.without_definition, "headword", "headwords")
          << " with no definition\n";
    }
    if (notes.without_headword_line > 0) {
      out << "  " << count_of(notes.without_headword_line, "definition", "definitions")
          << " without a headword line of their own, under the index's headword\n";
    }
    if (notes.pronunciations_left_out > 0) {
      out << "  left out " << count_of(notes.pronunciations_left_out, "pronunciation", "pronunciations")
          << " " << the_page(page) << " cannot write unchanged (--keep-pronunciation keeps them)\n";
    }
    if (options.reverse) result.reversal.report(out);
    const ImportTally& tally = result.tally;
    if (tally.empty_words > 0) {
      out << "  left out " << count_of(tally.empty_words, "entry", "entries")
          << " with an empty word (the first from line " << tally.first_empty_word << ")\n";
    }
    const EncodingCounts& counts = result.encoding;
    if (counts.spelled_total() > 0) {
      out << "  " << count_of(counts.spelled_total(), "character", "characters")
          << " " << the_page(page) << " lacks written the nearest plain way: "
          << listing(counts.spelled, true, page) << '\n';
    }
    // The replaced total includes the malformed bytes, which have their own line below. Of 5
    // replacements with 2 malformed, this line reports 3 characters and the next one 2 bytes.
    if (counts.replaced_total() - counts.malformed > 0) {
      out << "  " << count_of(counts.replaced_total() - counts.malformed, "character", "characters")
          << (page.number() == 437 ? std::string(" with no PC equivalent")
                                   : " that code page " + std::to_string(page.number()) + " lacks")
          << " written as '?': " << listing(counts.replaced, false) << '\n';
    }
    if (counts.malformed > 0) {
      out << "  " << count_of(counts.malformed, "byte", "bytes")
          << " that are not UTF-8 written as '?'\n";
    }
    // Goes to the error stream with the command's prefix, unlike the lines around it.
    result.lost.report(err, prefix);
    // Guards the division below. With 1999 of 2000 words exact the share reads 99.95; it cannot
    // pass 100.00, since the exact counts rise only along with the words.
    if (tally.words > 0) {
      const auto share = [&](std::uint64_t n) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f",
                      100.0 * static_cast<double>(n) / static_cast<double>(tally.words));
        return std::string(text);
      };
      out << "  " << tally.exact_words << " of " << count_of(tally.words, "word", "words")
          << " written exactly in " << the_page(page) << " (" << share(tally.exact_words)
          << " %), " << tally.exact_letter_words << " with every letter as it is ("
          << share(tally.exact_letter_words) << " %)\n";
    }
    const MergeCounts& merged = result.merged;
    // Counts only groups left with at least two different senses; a group made up of repeats
    // appears in the line after this one alone.
    if (merged.merged > 0) {
      out << "  merged " << count_of(merged.merged_sources, "entry", "entries") << " into "
          << count_of(merged.merged, "entry", "entries")
          << " that begin with the same letters, each sense kept\n";
    }
    if (merged.duplicates > 0) {
      out << "  left out " << count_of(merged.duplicates, "entry", "entries")
          << " that repeat another with the same word and meaning\n";
    }
    if (merged.cut > 0) {
      out << "  " << count_of(merged.cut, "merged meaning", "merged meanings")
          << " cut at a sense to fit 32767 characters (" << count_of(merged.senses_cut, "sense", "senses")
          << " left out)\n";
    }
    report_case_entries(out, merged.cases);
    const ShapeCounts& shaped = result.shaped;
    if (shaped.split > 0) {
      out << "  split " << count_of(shaped.split, "meaning", "meanings") << " longer than a screen ("
          << kScreenMeaning << " characters) into " << count_of(shaped.screens, "entry", "entries")
          << ", each screen that goes on ending \"(more: WORD 2)\" with the word to type for the"
             " next (--whole-meanings keeps them whole)\n";
    }
    if (shaped.kept_whole > 0) {
      out << "  kept " << count_of(shaped.kept_whole, "long meaning", "long meanings")
          << " whole: no word for their further screens was free\n";
    }
    if (shaped.reordered > 0) {
      out << "  put the translations first in " << count_of(shaped.reordered, "meaning", "meanings")
          << ", general senses before tagged ones, then notes, examples and cross-references"
             " (--source-order keeps the source's order)\n";
    }
    if (result.shaped_meanings && options.shape.label) {
      out << "  began every meaning with its entry's word in parentheses (--no-label leaves it"
             " out)\n";
    }
    if (tally.mended > 0) {
      out << "  " << count_of(tally.mended, "entry", "entries")
          << " holding a double quote the format cannot carry there, now a single quote\n";
    }
    if (tally.truncated > 0) {
      out << "  " << count_of(tally.truncated, "entry", "entries")
          << " cut to 32767 characters, the most a field holds\n";
    }
  }
  // Placed after the reading part, so a failed import that got through its source shows its
  // findings first and then the error. Nothing below is printed for it.
  if (result.status != kExitOk) {
    err << prefix << result.error << '\n';
    return result.status;
  }

  const WriteResult& written = result.written;
  out << "wrote " << options.output << ": " << count_of(written.entries, "entry", "entries")
      << (options.order.sort ? ", sorted" : "") << ", read back exactly\n";
  if (written.hidden > 0) {
    out << "  " << count_of(written.hidden, "entry", "entries")
        << " can never be shown, an earlier entry being found first; lexideck-dict check "
        << options.output << " lists them all";
    // The advice is given only when this run did not already both sort and merge.
    if (options.order.merge == MergeStyle::kNone || !options.order.sort) {
      out << " (--sort --merge makes every entry reachable)";
    }
    out << ":\n";
    // Each example must carry a place, because its line and column are printed with the file.
    for (const Problem& p : written.hidden_examples) {
      out << "  " << p.file << ':' << p.where->line << ':' << p.where->column << ": " << p.text
          << '\n';
    }
  }
  // A name that ldeck.dat cannot hold is thrown as a Failure and becomes a note. The file is
  // already written by then, so the exit status stays that of success.
  try {
    fieldfile::check_file_name(base_name_of(options.output));
  } catch (const Failure& failure) {
    out << "  note: ldeck.dat cannot name this file as it is (" << failure.message()
        << "); rename it\n";
  }
  return kExitOk;
}

// A failed run carries no file, so the placing is skipped and its error is reported unchanged.
int import_dictionary(const ImportOptions& options, std::ostream& out, std::ostream& err,
                      std::string_view who) {
  ImportResult result = run_import(options);
  if (result.file) {
    try {
      result.file->put_in_place();
    } catch (const OutputError& error) {
      // Overwriting the status makes the report end with this error instead of the line saying
      // that the file was written; the findings about the source are still printed.
      result.status = kExitFailed;
      result.error = error.what();
    }
  }
  return report_import(options, result, out, err, who);
}

}  // namespace lexideck::tools
