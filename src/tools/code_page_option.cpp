// The page of a command: from --code-page, or the fifth field of ldeck.dat.
#include "tools/code_page_option.hpp"

#include "datafiles/data_files.hpp"
#include "failure.hpp"
#include "fieldfile/channel_table.hpp"

namespace lexideck::tools {

// Settles which code page a command works in, from its arguments or from ldeck.dat. A command
// offers each argument to take_code_page_option and, if that leaves it without a page, asks
// code_page_of_set, which reads the field through code_page_field_of. A null page with an error
// text means that a page was named but is not known; a missing field means the default page
// instead.
std::string known_code_page_list() {
  std::string list;
  for (const int number : charset::known_code_pages()) {
    list += (list.empty() ? "" : ", ") + std::to_string(number);
  }
  return list;
}

const charset::CodePage* code_page_from_option(std::string_view value, std::string& error) {
  // An empty value, which is also what a missing one arrives as, counts as no number.
  const std::optional<int> number =
      value.empty() ? std::nullopt : datafiles::code_page_number(value);
  const charset::CodePage* page = number ? charset::find_code_page(*number) : nullptr;
  if (page == nullptr) {
    error = "--code-page takes one of " + known_code_page_list() + ", not '" + std::string(value) +
            "'";
  }
  return page;
}

bool take_code_page_option(std::span<const std::string_view> args, std::size_t& at,
                           const charset::CodePage*& page, std::string& error) {
  constexpr std::string_view kOption = "--code-page";
  const std::string_view arg = args[at];
  // The '=' is required after the name, so "--code-pages" is not taken for this option.
  if (arg != kOption && !(arg.starts_with(kOption) && arg.substr(kOption.size()).starts_with('='))) {
    return false;
  }
  std::string_view value;
  if (arg != kOption) {
    value = arg.substr(kOption.size() + 1);
  } else if (at + 1 < args.size()) {
    // Moving `at` keeps the caller's loop from reading the value as an argument of its own.
    value = args[++at];
  }
  page = code_page_from_option(value, error);
  // True means only that the option was met; the caller must still test `page`.
  return true;
}

std::optional<CodePageField> code_page_field_of(std::string_view configuration_path) {
  fieldfile::ChannelTable channels;
  constexpr int kChannel = datafiles::kConfigurationChannel;
  CodePageField field;
  try {
    channels.open_for_reading(configuration_path, kChannel);
    for (int i = 1; i < static_cast<int>(datafiles::kCodePageField); ++i) {
      channels.read_field(kChannel);
    }
    field.text = channels.read_field(kChannel);
  } catch (const Failure&) {
    return std::nullopt;  // no file, too few fields, or none after the four
  }
  field.present = true;
  // An unknown number leaves `page` null beside the text, which code_page_of_set reports as an
  // error.
  if (const auto number = datafiles::code_page_number(field.text)) {
    field.page = charset::find_code_page(*number);
  }
  return field;
}

const charset::CodePage* code_page_of_set(std::string& error) {
  const auto field = code_page_field_of(datafiles::kConfigurationFile);
  if (!field) return &charset::default_code_page();
  if (field->page == nullptr) {
    // The field names no usable page, so its own bytes are shown through the default one.
    error = std::string(datafiles::kConfigurationFile) + ": the fifth field, \"" +
            charset::default_code_page().to_utf8(field->text) +
            "\", names no code page the program knows (" + known_code_page_list() + ")";
  }
  return field->page;
}

}  // namespace lexideck::tools
