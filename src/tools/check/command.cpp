// lexideck-dict check: the data files of a directory, read as the program reads them.
#include <sys/stat.h>

#include <cstring>
#include <ostream>
#include <string>
#include <system_error>

#include "charset/ascii.hpp"
#include "datafiles/data_files.hpp"
#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "tools/check/files.hpp"
#include "tools/code_page_option.hpp"
#include "tools/commands.hpp"
#include "tools/working_directory.hpp"

namespace lexideck::tools {
namespace {

using fieldfile::ChannelTable;

// A check reads the files as the program does: by the program's names, on its channels.
using datafiles::kConfigurationChannel;
using datafiles::kConfigurationFile;
using datafiles::kDictionaryChannel;
using datafiles::kHelpChannel;
using datafiles::kHelpFile;

// Checks a whole set of data files or a single one, and prints a summary line for each file read
// and a closing total. run_check parses the arguments, enters the directory and picks the code
// page, then hands over to DirectoryCheck, which opens each file on the program's own channel and
// passes it to the checker for its kind. Findings gather in one shared ProblemLog, whose counts
// decide the exit status. The configuration has to come first, since it names the dictionaries and
// sets the page for what follows.
constexpr std::size_t kShownPerKind = 20;

std::string failure_text(const Failure& failure) {
  return "error " + std::to_string(failure.number()) + ": " + std::string(failure.message());
}

// Names are opened relative to the working directory, so the set's directory must be current while
// a check runs; prefix_ serves only the paths shown. Each file's channel is closed before the next
// file is opened.
class DirectoryCheck {
 public:
  DirectoryCheck(std::ostream& out, std::string prefix, bool all, bool strict)
      : out_(out), prefix_(std::move(prefix)), log_(&out, all ? 0 : kShownPerKind),
        strict_(strict) {}

  // Everything the program reads: the configuration, both dictionaries and the help file.
  void check_all() {
    // If the configuration cannot be opened, the dictionaries are passed over but the help file is
    // still checked, in the page run_check set beforehand.
    check_configuration_and_dictionaries();
    check_help();
  }

  void check_dictionary_file(const std::string& name) {
    if (!open_named(name, kDictionaryChannel, "the program cannot read it")) return;
    check_opened_dictionary(kDictionaryChannel);
  }

  void check_help() {
    if (!open_named(std::string(kHelpFile), kHelpChannel, "choosing Help ends the program")) {
      return;
    }
    const std::string file = shown_path(kHelpChannel);
    const HelpCheck help = check_help_file(channels_, kHelpChannel, file, log_);
    channels_.close_channel(kHelpChannel);
    finish(file, count_of(help.lines, "line", "lines"));
  }

  // Problems fail the check; warnings only with --strict.
  int finish_all() {
    // files_ counts the files that reached finish, not those that failed to open. A set whose two
    // directions share one dictionary gives 3: configuration, dictionary and help.
    out_ << "checked " << count_of(files_, "file", "files") << ": "
         << problems_and_warnings(log_.errors(), log_.warnings()) << '\n';
    const std::uint64_t failing = strict_ ? log_.total() : log_.errors();
    return failing == 0 ? kExitOk : kExitFailed;
  }

 private:
  // An absolute path does not lie under the prefix and is shown as it is: with prefix "data/",
  // "words" becomes "data/words" but "/words" stays. Callers ask for it before they close the
  // channel.
  std::string shown_path(int channel) const {
    const std::string& path = channels_.opened_path(channel);
    return path.starts_with('/') ? path : prefix_ + path;
  }

  // Opens a file the program opens by a fixed name; reports when it cannot, or when the name
  // matches only ignoring case.
  bool open_named(const std::string& name, int channel, std::string_view consequence) {
    try {
      channels_.open_for_reading(name, channel);
    } catch (const Failure& failure) {
      log_.report({ProblemKind::kCannotOpen, prefix_ + name, std::nullopt,
                   "cannot be opened (" + failure_text(failure) + "): " + std::string(consequence)});
      // No finish call follows a failed open, so the file's tally is ended here. A case-only match
      // leaves it running, and the report then counts in the summary that finish prints.
      log_.finish_file();
      return false;
    }
    if (channels_.opened_path(channel) != name) {
      log_.report({ProblemKind::kCaseOnlyMatch, shown_path(channel), std::nullopt,
                   "the program asks for " + shown_value(name) +
                       " and finds this file only by ignoring the case of letters"});
    }
    return true;
  }

  // The file's counts have to be read before finish_file ends its tally. With two problems and one
  // warning, "120 entries" becomes "120 entries, 2 problems, 1 warning".
  void finish(const std::string& file, std::string summary) {
    ++files_;
    if (log_.file_errors() > 0) {
      summary += ", " + count_of(log_.file_errors(), "problem", "problems");
    }
    if (log_.file_warnings() > 0) {
      summary += ", " + count_of(log_.file_warnings(), "warning", "warnings");
    }
    log_.finish_file();
    out_ << file << ": " << summary << '\n';
  }

  void check_configuration_and_dictionaries() {
    if (!open_named(std::string(kConfigurationFile), kConfigurationChannel,
                    "the program cannot start")) {
      return;
    }
    const std::string file = shown_path(kConfigurationChannel);
    const ConfigurationCheck config =
        check_configuration(channels_, kConfigurationChannel, file, log_);
    channels_.close_channel(kConfigurationChannel);
    set_shown_page(*config.page);  // the dictionaries and the help are in the set's page
    const auto& f = config.fields;
    std::string summary;
    // The fields are the two languages, then the dictionary from first to second, then the one
    // from second to first. With another number of fields only the count is shown, so no missing
    // field is indexed.
    if (f.size() == 4) {
      summary = shown_value(f[0]) + " to " + shown_value(f[1]) + " in " + shown_value(f[2]) +
                ", " + shown_value(f[1]) + " to " + shown_value(f[0]) + " in " +
                shown_value(f[3]);
      if (config.page_named) summary += ", code page " + std::to_string(config.page->number());
    } else {
      summary = count_of(f.size(), "field", "fields");
    }
    finish(file, summary);

    std::string first_dictionary;
    // Starts at the first dictionary field, so a configuration of three fields still has its one
    // dictionary checked and one of two or fewer has none.
    for (std::size_t k = 2; k < f.size(); ++k) {
      const std::string& name = f[k];
      try {
        channels_.open_for_reading(name, kDictionaryChannel);
      } catch (const Failure& failure) {
        // Reported at the field's place in the configuration, where the name stands. That file's
        // summary is already out, so the tally is ended again below, and the loop goes on to the
        // other direction.
        log_.report({ProblemKind::kCannotOpen, file, config.positions[k],
                     "dictionary " + shown_value(name) + " cannot be opened (" +
                         failure_text(failure) +
                         "): looking a word up in this direction ends the program"});
        log_.finish_file();
        continue;
      }
      const std::string opened = channels_.opened_path(kDictionaryChannel);
      if (opened != name) {
        log_.report({ProblemKind::kCaseOnlyMatch, file, config.positions[k],
                     "dictionary " + shown_value(name) + " is found only by ignoring case, as " +
                         shown_value(opened)});
        log_.finish_file();
      }
      // Compares the paths opened, not the names written, so two spellings that lead to one file
      // count as the same dictionary. The channel is closed here because check_opened_dictionary,
      // which otherwise does it, is skipped.
      if (k == 3 && opened == first_dictionary) {
        channels_.close_channel(kDictionaryChannel);
        out_ << shown_path_of(opened) << ": serves both directions (checked above)\n";
        continue;
      }
      first_dictionary = opened;
      check_opened_dictionary(kDictionaryChannel);
    }
  }

  std::string shown_path_of(const std::string& path) const {
    return path.starts_with('/') ? path : prefix_ + path;
  }

  void check_opened_dictionary(int channel) {
    const std::string file = shown_path(channel);
    const DictionaryCheck dictionary = check_dictionary(channels_, channel, file, log_);
    channels_.close_channel(channel);
    std::string summary = count_of(dictionary.entries, "entry", "entries");
    if (!dictionary.read_to_end) summary += " before the failure";
    finish(file, summary);
  }

  std::ostream& out_;
  std::string prefix_;
  ProblemLog log_;
  ChannelTable channels_;
  bool strict_;
  std::uint64_t files_ = 0;
};

// How paths inside DIR are shown: "DIR/name", or just "name" for the current directory.
std::string prefix_for(const std::string& directory) {
  if (directory == ".") return "";
  return directory.ends_with('/') ? directory : directory + "/";
}

}  // namespace

int run_check(Arguments args, std::ostream& out, std::ostream& err) {
  bool all = false;
  bool strict = false;
  std::string_view path = ".";
  bool have_path = false;
  bool options_ended = false;
  const charset::CodePage* page = nullptr;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" is taken as a path, and so is anything after "--", even a second "--".
    const bool option = !options_ended && arg.size() > 1 && arg[0] == '-';
    if (option && arg == "--") {
      options_ended = true;
    } else if (std::string error; option && take_code_page_option(args, i, page, error)) {
      // The option was recognised but gave no page; error holds the reason.
      if (page == nullptr) {
        err << "lexideck-dict check: " << error << '\n';
        return kExitUsage;
      }
    } else if (option && arg == "--all") {
      all = true;
    } else if (option && arg == "--strict") {
      strict = true;
    } else if (!have_path && !option) {
      path = arg;
      have_path = true;
    } else {
      err << "lexideck-dict check: unexpected argument '" << arg << "'\n";
      return kExitUsage;
    }
  }
  if (path.empty()) {
    err << "lexideck-dict check: empty path\n";
    return kExitUsage;
  }

  // stat needs a terminated string, which a string_view does not promise. The path is looked up
  // before the working directory changes, as a relative one would mean something else afterwards.
  const std::string given(path);
  struct stat info;
  if (::stat(given.c_str(), &info) != 0) {
    err << "lexideck-dict: " << given << ": " << std::strerror(errno) << '\n';
    return kExitUsage;
  }
  const bool is_directory = S_ISDIR(info.st_mode);
  const std::string directory = is_directory ? given : directory_of(given);
  const std::string name = is_directory ? std::string() : base_name_of(given);
  try {
    // Declared before the check, so the directory stays current until finish_all has returned. A
    // system_error thrown in this block ends as a usage failure.
    ScopedWorkingDirectory inside(directory);
    DirectoryCheck check(out, prefix_for(directory), all, strict);
    // A file on its own is read in the page asked for, or the one the set beside it names.
    std::string unknown;
    const charset::CodePage* set_page = code_page_of_set(unknown);
    // The option wins over the page the set names, and the default comes last. When the whole set
    // is checked this holds only until the configuration has been read, which then sets its own
    // page.
    set_shown_page(page != nullptr   ? *page
                   : set_page != nullptr ? *set_page
                                         : charset::default_code_page());
    // Naming the configuration file checks the whole set, just as naming its directory does. Any
    // name other than the configuration's or the help file's is read as a dictionary.
    if (is_directory || charset::equal_ignoring_ascii_case(name, kConfigurationFile)) {
      check.check_all();
    } else if (charset::equal_ignoring_ascii_case(name, kHelpFile)) {
      check.check_help();
    } else {
      check.check_dictionary_file(name);
    }
    return check.finish_all();
  } catch (const std::system_error& error) {
    err << "lexideck-dict: " << error.what() << '\n';
    return kExitUsage;
  }
}

}  // namespace lexideck::tools
