// lexideck-dict init: a whole data directory from one or two sources.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "charset/ascii.hpp"
#include "charset/transliteration.hpp"
#include "datafiles/data_files.hpp"
#include "datafiles/user_data_directory.hpp"
#include "failure.hpp"
#include "fieldfile/file_names.hpp"
#include "tools/import/cp437.hpp"
#include "tools/import/import.hpp"
#include "tools/import/options.hpp"
#include "tools/import/page_choice.hpp"
#include "tools/import/usage.hpp"
#include "tools/import/writer.hpp"

namespace lexideck::tools {
namespace {

constexpr std::string_view kWho = "lexideck-dict init";
constexpr std::size_t kNameLetters = 3;  // of a language name, for the file names

// True when `path` names a source import can read: a file, or the stem of a dictd pair or of a
// StarDict dictionary.
bool names_a_source(const std::string& path) {
  return fieldfile::path_kind(path) == fieldfile::PathKind::kFile || fieldfile::path_kind(path + ".index") == fieldfile::PathKind::kFile ||
         fieldfile::path_kind(path + ".ifo") == fieldfile::PathKind::kFile;
}

// mkdir -p
bool make_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  return fieldfile::path_kind(path) == fieldfile::PathKind::kDirectory;
}

// The plain ASCII letter a letter of the page with an accent is made from (0x87 of 437, c with
// cedilla: 'c'); 0 for any other.
char plain_letter(const charset::CodePage& page, unsigned char code) {
  const std::string_view plain = page.plain_letter(code);
  return plain.size() == 1 && static_cast<unsigned char>(plain[0]) < 0x80 ? plain[0] : 0;
}

// A short file name part for a language: its first letters and digits in plain lower case ASCII
// ("Français" gives "fra"), so the name suits the program's name rules whatever the language.
std::string plain_name(const charset::CodePage& page, std::string_view bytes,
                       std::string_view fallback) {
  std::string name;
  for (const char c : bytes) {
    char letter = c;
    if (static_cast<unsigned char>(c) >= 0x80) letter = plain_letter(page, static_cast<unsigned char>(c));
    letter = charset::ascii_lower(letter);
    if ((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9')) name += letter;
    if (name.size() == kNameLetters) break;
  }
  return name.empty() ? std::string(fallback) : name;
}

// A help line that fits the screen: the language names are cut where they would make it wider.
std::string fitted(std::string line) {
  if (line.size() > static_cast<std::size_t>(datafiles::kScreenColumns)) {
    line.resize(datafiles::kScreenColumns);
  }
  return line;
}

// The help file: the keys, in the PC character set (its arrows are the PC's own glyphs).
// With lower-case entries, small letters find a word written with capitals too.
std::string help_text(const std::string& first, const std::string& second, bool case_entries) {
  const std::string right = "\x10";  // the PC's right-pointing triangle
  const std::string left = "\x11";
  const std::vector<std::string> lines = {
      "                          Lexideck help - page 1 of 2",
      "",
      fitted("  1   look up a word of " + first + " in " + second),
      fitted("  2   look up a word of " + second + " in " + first),
      "  3   this help",
      "  4   the information screen",
      "  5   end Lexideck",
      "",
      "Type the word, or only its beginning, and press Enter: Lexideck shows the",
      "first entry that begins with what you typed. Esc leaves the word.",
      "                          " + right + " (right arrow): next page    Esc: menu",
      "                          Lexideck help - page 2 of 2",
      "",
      "After Enter, Lexideck asks: Is This correct ? y/n",
      "  y   look the word up              n   type the word again",
      "",
      case_entries ? "Letters keep their case, but small letters find capitals too: house finds"
                   : "Letters keep their case: house and House are different words. There is",
      case_entries ? "House. No editing: Backspace and the arrow keys count as letters too."
                   : "no editing: Backspace and the arrow keys count as letters too.",
      "The result shows the word and its meaning, or: Word not found.",
      "Any key then brings back the menu.",
      "",
      "                          " + left + " (left arrow): previous page    Esc: menu",
  };
  std::string text;
  for (std::string line : lines) {
    make_representable(line);
    // Quoted, so leading blanks stay and a comma does not split the line.
    text += line.empty() ? std::string() : "\"" + line + "\"";
    text += "\r\n";
  }
  return text;
}

std::string field_line(std::string value) {
  make_representable(value);
  return field_text(value) + "\r\n";
}

// The fifth field of ldeck.dat, the set's code page; none for 437, the page of a set without it.
std::string page_line(const charset::CodePage& page) {
  if (page.number() == datafiles::kDefaultCodePage) return {};
  return std::to_string(page.number()) + "\r\n";
}

struct Plan {
  std::string directory;
  std::string first, second;  // the language names as given (UTF-8)
  std::string source12, source21;
};

// DIR LANG1 LANG2 SOURCE12 [SOURCE21], DIR optional; an error text, empty when they fit.
std::string read_plan(const std::vector<std::string>& names, Plan& plan) {
  std::size_t at = 0;
  if (names.size() == 5) {
    at = 1;
  } else if (names.size() == 4) {
    const bool no_directory = fieldfile::path_kind(names[0]) != fieldfile::PathKind::kDirectory && names_a_source(names[2]) &&
                              names_a_source(names[3]);
    at = no_directory ? 0 : 1;
  } else if (names.size() != 3) {
    return "LANG1, LANG2 and SOURCE12 are needed (see lexideck-dict init --help)";
  }
  if (at == 1) {
    plan.directory = names[0];
  } else if (const auto home = datafiles::user_data_directory()) {
    plan.directory = home->string();
  } else {
    return "no DIR given, and neither XDG_DATA_HOME nor HOME names a directory";
  }
  plan.first = names[at];
  plan.second = names[at + 1];
  plan.source12 = names[at + 2];
  if (names.size() - at == 4) plan.source21 = names[at + 3];
  if (plan.first.empty() || plan.second.empty()) return "the language names must not be empty";
  return {};
}

// What init is asked to do: the options every import shares and the plan.
struct InitRequest {
  ImportOptions shared;
  Plan plan;
};

// The command line read; an error text, empty when it can run.
std::string read_init_arguments(Arguments args, InitRequest& request) {
  ImportOptions& shared = request.shared;
  shared.order.cases.lower_case = true;  // for the keyboard: "haus" finds Haus
  std::vector<std::string> names;
  if (std::string problem = parse_import_options(args, shared, names); !problem.empty()) {
    return problem;
  }
  if (shared.order.sort || shared.reverse) {
    return "init always sorts, and reverses only a missing SOURCE21";
  }
  return read_plan(names, request.plan);
}

// The data directory's files: the two dictionaries, the help file and ldeck.dat.
struct DataFileNames {
  std::string first, second;      // the language names in the set's code page
  std::string forward, backward;  // the dictionaries' names in ldeck.dat
  std::vector<std::string> files;  // each file's path: forward, backward, help, ldeck.dat
};

DataFileNames data_file_names(const Plan& plan, const charset::CodePage& page) {
  DataFileNames names;
  Cp437Encoder encoder(page);
  names.first = encoder.encode(plan.first);
  names.second = encoder.encode(plan.second);
  std::string a = plain_name(page, names.first, "one");
  std::string b = plain_name(page, names.second, "two");
  if (a == b) {
    a += '1';
    b += '2';
  }
  names.forward = a + "-" + b + ".dic";
  names.backward = b + "-" + a + ".dic";
  for (const std::string& name : {names.forward, names.backward}) fieldfile::check_file_name(name);
  const std::string dir = plan.directory + "/";
  names.files = {dir + names.forward, dir + names.backward, dir + std::string(datafiles::kHelpFile),
                 dir + std::string(datafiles::kConfigurationFile)};
  return names;
}

// What init did: the imports' results for their reports, and the files.
struct InitResult {
  int status = kExitOk;  // not 0: nothing was written, and `error` (or the failed import) says why
  std::string error;     // without the command's prefix; empty when an import's report says it
  std::string page_choice;  // how the page was chosen, when init chose it
  DataFileNames names;
  std::vector<ImportOptions> imports;  // each dictionary's import, as run
  std::vector<ImportResult> results;   // in the same order
};

// The work: every file of the directory written and checked aside, then all put in place
// together, so a failure anywhere leaves the directory as it was.
InitResult make_data_directory(InitRequest request) {
  const Plan& plan = request.plan;
  InitResult result;
  const auto failed = [&](std::string error, int status) {
    result.status = status;
    result.error = std::move(error);
    return std::move(result);
  };
  ImportOptions& shared = request.shared;
  // The set's page: the one asked for, or the one that holds both sources' letters best.
  if (shared.page == nullptr) {
    try {
      CharacterTally tally;  // of the sources: the language names go in as the page writes them
      for (const std::string* source : {&plan.source12, &plan.source21}) {
        if (source->empty()) continue;
        ImportOptions options = shared;
        options.source = *source;
        if (std::string problem = settle_format(options); !problem.empty()) {
          return failed(std::move(problem), kExitUsage);
        }
        tally.add_source(options);
      }
      const PageChoice choice = choose_code_page(tally);
      if (choice.refused()) return failed(refusal_text(choice) + "; nothing was written", kExitFailed);
      shared.page = choice.page;
      result.page_choice = describe_choice(choice);
    } catch (const SourceError& error) {
      return failed(std::string(error.what()) + "; nothing was written", kExitFailed);
    }
  }
  const charset::CodePage& page = *shared.page;
  shared.order.cases.page = &page;
  result.names = data_file_names(plan, page);
  const std::vector<std::string>& files = result.names.files;
  if (!make_directories(plan.directory)) {
    return failed("cannot make the directory " + plan.directory + ": " + std::strerror(errno),
                  kExitFailed);
  }
  if (!request.shared.force) {
    for (const std::string& file : files) {
      if (fieldfile::name_taken(file)) {
        return failed(file + " exists; --force replaces the data files", kExitFailed);
      }
    }
  }

  std::vector<StagedFile> staged;
  const auto import_one = [&](const std::string& source, const std::string& output, bool reverse) {
    ImportOptions options = request.shared;
    options.languages = {plan.first, plan.second};
    options.source = source;
    options.output = output;
    options.order.sort = true;
    if (options.order.merge == MergeStyle::kNone) options.order.merge = MergeStyle::kJoined;
    options.reverse = reverse;
    options.force = true;  // checked above for every file
    if (const std::string problem = settle_format(options); !problem.empty()) {
      result.status = kExitUsage;
      result.error = problem;
      return false;
    }
    result.imports.push_back(options);
    result.results.push_back(run_import(options));
    ImportResult& done = result.results.back();
    if (done.status != kExitOk) {
      result.status = done.status;  // its report says why
      return false;
    }
    staged.push_back(std::move(*done.file));
    done.file.reset();
    return true;
  };
  const bool imported =
      import_one(plan.source12, files[0], false) &&
      (plan.source21.empty() ? import_one(plan.source12, files[1], true)
                             : import_one(plan.source21, files[1], false));
  if (!imported) return result;

  const DataFileNames& names = result.names;
  std::vector<std::string> made;  // removed again if a file cannot be put in place
  try {
    staged.push_back(stage_text_file(
        files[2], help_text(names.first, names.second, request.shared.order.cases.lower_case),
        true));
    staged.push_back(stage_text_file(files[3],
                                     field_line(names.first) + field_line(names.second) +
                                         field_line(names.forward) + field_line(names.backward) +
                                         page_line(page),
                                     true));
    // ldeck.dat goes in place last, once the files it names are there.
    for (StagedFile& file : staged) {
      const bool existed = fieldfile::name_taken(file.output());
      const std::string output = file.output();
      file.put_in_place();
      if (!existed) made.push_back(output);
    }
  } catch (const OutputError& error) {
    for (const std::string& file : made) ::unlink(file.c_str());
    return failed(error.what(), kExitFailed);
  }
  return result;
}

// The report: each import's, the data directory written, then the check of the whole directory.
int report_init(const InitRequest& request, const InitResult& result, std::ostream& out,
                std::ostream& err) {
  const std::string prefix = std::string(kWho) + ": ";
  if (!result.page_choice.empty()) out << "writing in " << result.page_choice << '\n';
  for (std::size_t i = 0; i < result.results.size(); ++i) {
    // Only a failed import is reported when init fails: nothing else was written.
    if (result.status != kExitOk && result.results[i].status == kExitOk) continue;
    report_import(result.imports[i], result.results[i], out, err, kWho);
  }
  if (result.status != kExitOk) {
    if (!result.error.empty()) err << prefix << result.error << '\n';
    return result.status;
  }
  const DataFileNames& names = result.names;
  out << "wrote " << names.files[3] << ": " << request.plan.first << " and "
      << request.plan.second << ", with " << names.forward << ", " << names.backward << " and "
      << datafiles::kHelpFile << '\n';
  const std::string_view check_args[] = {request.plan.directory};
  return run_check(check_args, out, err);
}

}  // namespace

int run_init(Arguments args, std::ostream& out, std::ostream& err) {
  InitRequest request;
  if (const std::string problem = read_init_arguments(args, request); !problem.empty()) {
    err << kWho << ": " << problem << '\n';
    return kExitUsage;
  }
  const InitResult result = make_data_directory(request);
  return report_init(request, result, out, err);
}

}  // namespace lexideck::tools
