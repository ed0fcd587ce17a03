// Which code page a command reads or writes a set's bytes in: the one `--code-page N` names, or
// the one the set's ldeck.dat names in its fifth field, or 437.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "charset/code_page.hpp"

namespace lexideck::tools {

// The page `--code-page` names, or nullptr with `error` set (a number the program knows no page
// for, or no number).
const charset::CodePage* code_page_from_option(std::string_view value, std::string& error);

// Whether args[at] is `--code-page N` or `--code-page=N`; if so it is taken (with its value,
// `at` then on the last argument used) into `page`, which is nullptr with `error` set when the
// value names no page.
bool take_code_page_option(std::span<const std::string_view> args, std::size_t& at,
                           const charset::CodePage*& page, std::string& error);

// "437, 737, 775, ...": the pages the program knows, for messages.
std::string known_code_page_list();

// The page ldeck.dat in the current directory names: 437 when there is no ldeck.dat, it is too
// short to be read or it has no fifth field; nullptr with `error` set when the fifth field names
// no page the program knows.
const charset::CodePage* code_page_of_set(std::string& error);

// What the fifth field of an ldeck.dat's bytes names: nothing when the file has no fifth field.
// `number` is set when there is one; `page` is nullptr when the program knows no such page.
struct CodePageField {
  bool present = false;
  std::string text;  // the field as read
  const charset::CodePage* page = nullptr;
};
std::optional<CodePageField> code_page_field_of(std::string_view configuration_path);

}  // namespace lexideck::tools
