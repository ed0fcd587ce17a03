// lexideck-dict lookup: the program's dictionary search without its screen.
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "charset/cp437.hpp"
#include "datafiles/data_files.hpp"
#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/code_page_option.hpp"
#include "tools/commands.hpp"
#include "tools/import/cp437.hpp"

namespace lexideck::tools {
namespace {

using fieldfile::ChannelTable;

constexpr int kChannel = datafiles::kDictionaryChannel;
constexpr std::string_view kUsage =
    "usage: lexideck-dict lookup [-C DIR] [--all] [--code-page N] [--] FILE|1|2 WORD\n";

std::string failure_text(const Failure& failure) {
  return "error " + std::to_string(failure.number()) + ": " + std::string(failure.message());
}

// The dictionary ldeck.dat names for a direction, read as the program reads it at start-up:
// four fields on the configuration's channel.
std::optional<std::string> dictionary_of_direction(int direction, std::ostream& err) {
  ChannelTable channels;
  const std::string_view name = datafiles::kConfigurationFile;
  std::array<std::string, 4> fields;
  try {
    channels.open_for_reading(name, datafiles::kConfigurationChannel);
    for (auto& field : fields) field = channels.read_field(datafiles::kConfigurationChannel);
  } catch (const Failure& failure) {
    err << "lexideck-dict: " << name << ": " << failure_text(failure);
    if (channels.is_open(datafiles::kConfigurationChannel)) {
      err << " (it needs four fields: two language names, then a dictionary for each direction)";
    }
    err << '\n';
    return std::nullopt;
  }
  return fields[static_cast<std::size_t>(1 + direction)];
}

}  // namespace

int run_lookup(Arguments args, std::ostream& out, std::ostream& err) {
  bool all = false;
  bool options_ended = false;
  const charset::CodePage* page = nullptr;
  std::vector<std::string_view> operands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && arg == "--all") {
      all = true;
    } else if (std::string error; !options_ended && take_code_page_option(args, i, page, error)) {
      if (page == nullptr) {
        err << "lexideck-dict lookup: " << error << '\n' << kUsage;
        return kExitUsage;
      }
    } else if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      err << "lexideck-dict lookup: unknown option '" << arg << "' (a word that begins with '-' "
          << "goes after --)\n" << kUsage;
      return kExitUsage;
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != 2) {
    err << kUsage;
    return kExitUsage;
  }

  if (page == nullptr) {
    // The set's own page, where the command runs on one.
    std::string error;
    page = code_page_of_set(error);
    if (page == nullptr) {
      err << "lexideck-dict lookup: " << error << " (--code-page N reads the file in page N)\n";
      return kExitUsage;
    }
  }
  std::string file(operands[0]);
  // A name from ldeck.dat is data in the PC character set; one from the command line is shown
  // as the user wrote it.
  std::string shown_file = file;
  if (file == "1" || file == "2") {
    const std::optional<std::string> named = dictionary_of_direction(file[0] - '0', err);
    if (!named) return kExitUsage;
    file = *named;
    shown_file = page->to_utf8(file);
  }
  // The word as import would have written it, so a word typed in UTF-8 finds what import wrote.
  const std::string word = Cp437Encoder(*page).encode(operands[1]);

  ChannelTable channels;
  try {
    channels.open_for_reading(file, kChannel);
  } catch (const Failure& failure) {
    err << "lexideck-dict: " << shown_file << ": " << failure_text(failure) << '\n';
    return kExitUsage;
  }

  // Words are compared where they lie in the read buffer: entries that cannot match are passed
  // over in place, and one that may is read field by field, so only what matches is copied.
  std::uint64_t found = 0;
  std::string matched;
  try {
    for (;;) {
      channels.skip_entries(kChannel, word);
      const std::string_view entry_word = channels.read_field_view(kChannel);
      const bool match = datafiles::entry_matches(entry_word, word);
      if (match && all) matched = entry_word;
      const std::string_view meaning = channels.read_field_view(kChannel);
      if (!match) continue;
      ++found;
      if (!all) {
        out << page->to_utf8(meaning) << '\n';
        return kExitOk;
      }
      out << page->to_utf8(matched) << '\t' << page->to_utf8(meaning) << '\n';
    }
  } catch (const Failure& failure) {
    const bool stopped = failure.number() != static_cast<int>(FailureNumber::kInputPastEndOfFile);
    std::string reason;
    if (stopped) {
      const fieldfile::FieldPosition where = channels.last_field_position(kChannel);
      reason = " (the reading stopped at line " + std::to_string(where.line) + ", column " +
               std::to_string(where.column) + ": " + failure_text(failure) + ")";
    }
    if (found > 0) {
      if (stopped) err << "lexideck-dict: " << shown_file << ": no more entries" << reason << '\n';
      return kExitOk;
    }
    err << "lexideck-dict: " << shown_file << ": Word not found" << reason << '\n';
    return kExitFailed;
  }
}

}  // namespace lexideck::tools
