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

}  // namespace

int run_init(Arguments args, std::ostream& out, std::ostream& err) {
  const std::string prefix = std::string(kWho) + ": ";
  ImportOptions shared;
  shared.order.cases.lower_case = true;  // for the keyboard: "haus" finds Haus
  std::vector<std::string> names;
  if (const std::string problem = parse_import_options(args, shared, names); !problem.empty()) {
    err << prefix << problem << '\n';
    return kExitUsage;
  }
  if (shared.order.sort || shared.reverse) {
    err << prefix << "init always sorts, and reverses only a missing SOURCE21\n";
    return kExitUsage;
  }
  Plan plan;
  if (const std::string problem = read_plan(names, plan); !problem.empty()) {
    err << prefix << problem << '\n';
    return kExitUsage;
  }

  // The set's page: the one asked for, or the one that holds both sources' letters best.
  if (shared.page == nullptr) {
    try {
      CharacterTally tally;  // of the sources: the language names go in as the page writes them
      for (const std::string* source : {&plan.source12, &plan.source21}) {
        if (source->empty()) continue;
        ImportOptions options = shared;
        options.source = *source;
        if (const std::string problem = settle_format(options); !problem.empty()) {
          err << prefix << problem << '\n';
          return kExitUsage;
        }
        tally.add_source(options);
      }
      const PageChoice choice = choose_code_page(tally);
      if (choice.refused()) {
        err << prefix << refusal_text(choice) << "; nothing was written\n";
        return kExitFailed;
      }
      shared.page = choice.page;
      out << "writing in " << describe_choice(choice) << '\n';
    } catch (const SourceError& error) {
      err << prefix << error.what() << "; nothing was written\n";
      return kExitFailed;
    }
  }
  const charset::CodePage& page = *shared.page;
  shared.order.cases.page = &page;
  Cp437Encoder encoder(page);
  const std::string first = encoder.encode(plan.first);
  const std::string second = encoder.encode(plan.second);
  std::string a = plain_name(page, first, "one");
  std::string b = plain_name(page, second, "two");
  if (a == b) {
    a += '1';
    b += '2';
  }
  const std::string forward = a + "-" + b + ".dic";
  const std::string backward = b + "-" + a + ".dic";
  for (const std::string& name : {forward, backward}) fieldfile::check_file_name(name);

  if (!make_directories(plan.directory)) {
    err << prefix << "cannot make the directory " << plan.directory << ": "
        << std::strerror(errno) << '\n';
    return kExitFailed;
  }
  const std::string dir = plan.directory + "/";
  const std::vector<std::string> files = {dir + forward, dir + backward,
                                          dir + std::string(datafiles::kHelpFile),
                                          dir + std::string(datafiles::kConfigurationFile)};
  if (!shared.force) {
    for (const std::string& file : files) {
      if (fieldfile::name_taken(file)) {
        err << prefix << file << " exists; --force replaces the data files\n";
        return kExitFailed;
      }
    }
  }
  std::vector<std::string> made;  // removed again if init fails halfway
  auto undo = [&] {
    for (const std::string& file : made) ::unlink(file.c_str());
  };
  auto import_one = [&](const std::string& source, const std::string& output, bool reverse) {
    ImportOptions options = shared;
    options.languages = {plan.first, plan.second};
    options.source = source;
    options.output = output;
    options.order.sort = true;
    if (options.order.merge == MergeStyle::kNone) options.order.merge = MergeStyle::kJoined;
    options.reverse = reverse;
    options.force = true;  // checked above for every file
    if (const std::string problem = settle_format(options); !problem.empty()) {
      err << prefix << problem << '\n';
      return kExitUsage;
    }
    const bool existed = fieldfile::name_taken(output);
    const int status = import_dictionary(options, out, err, kWho);
    if (status == kExitOk && !existed) made.push_back(output);
    return status;
  };
  int status = import_one(plan.source12, files[0], false);
  if (status == kExitOk) {
    status = plan.source21.empty() ? import_one(plan.source12, files[1], true)
                                   : import_one(plan.source21, files[1], false);
  }
  if (status != kExitOk) {
    undo();
    return status;
  }
  try {
    for (std::size_t i = 2; i < files.size(); ++i) {
      const bool existed = fieldfile::name_taken(files[i]);
      const std::string text = i == 2 ? help_text(first, second, shared.order.cases.lower_case)
                                      : field_line(first) + field_line(second) +
                                            field_line(forward) + field_line(backward) +
                                            page_line(page);
      write_text_file(files[i], text, true);
      if (!existed) made.push_back(files[i]);
    }
  } catch (const OutputError& error) {
    err << prefix << error.what() << '\n';
    undo();
    return kExitFailed;
  }
  out << "wrote " << files[3] << ": " << plan.first << " and " << plan.second << ", with "
      << forward << ", " << backward << " and " << datafiles::kHelpFile << '\n';

  const std::string_view check_args[] = {plan.directory};
  return run_check(check_args, out, err);
}

}  // namespace lexideck::tools
