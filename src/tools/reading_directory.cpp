// The file a reading command opens first, and whether the current or the user's data directory
// holds it.
#include "tools/reading_directory.hpp"

#include <ostream>

#include "datafiles/data_files.hpp"
#include "datafiles/user_data_directory.hpp"
#include "failure.hpp"
#include "fieldfile/file_names.hpp"

namespace lexideck::tools {
namespace {

// The first argument that is no option (these commands' options take no values), or the first
// after "--".
std::optional<std::string_view> first_operand(Arguments args) {
  bool options_ended = false;
  for (const std::string_view arg : args) {
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (options_ended || arg.size() <= 1 || arg[0] != '-') {
      return arg;
    }
  }
  return std::nullopt;
}

// The file a command reads first, by its name in the data directory: ldeck.dat for a check of
// the whole directory and a lookup by direction. Nothing for the commands that write.
std::optional<std::string> file_read_first(std::string_view command, Arguments args) {
  const std::string configuration(datafiles::kConfigurationFile);
  const std::optional<std::string_view> operand = first_operand(args);
  if (command == "check") return operand ? std::string(*operand) : configuration;
  if (command == "lookup" && operand) {
    return *operand == "1" || *operand == "2" ? configuration : std::string(*operand);
  }
  if (command == "dump" && operand) return std::string(*operand);
  return std::nullopt;
}

// The file the program would open for `path`, matching names ignoring case as it does.
std::optional<std::string> resolved(const std::string& path) {
  try {
    return fieldfile::resolve_file_name(path);
  } catch (const Failure&) {
    return std::nullopt;
  }
}

bool holds_file(const std::string& directory, const std::string& name) {
  const std::optional<std::string> path = resolved(directory + "/" + name);
  return path && fieldfile::path_kind(*path) == fieldfile::PathKind::kFile;
}

}  // namespace

std::optional<std::string> user_data_directory_instead(std::string_view command, Arguments args,
                                                       std::ostream& err) {
  const std::optional<std::string> name = file_read_first(command, args);
  if (!name || name->empty() || name->front() == '/') return std::nullopt;
  const std::string configuration(datafiles::kConfigurationFile);
  if (resolved(configuration) || resolved(*name)) return std::nullopt;
  const auto user = datafiles::user_data_directory();
  if (!user) return std::nullopt;
  const std::string directory = user->string();
  if (!holds_file(directory, configuration) || !holds_file(directory, *name)) return std::nullopt;
  err << "lexideck-dict: no " << configuration << (*name == configuration ? "" : " or " + *name)
      << " here; using " << directory << '\n';
  return directory;
}

}  // namespace lexideck::tools
