// What the source readers share: reading a whole file, the byte order mark, the place in a
// message, and picking the word and meaning columns of rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/import/sources.hpp"

namespace lexideck::tools {

// "name:line: ", the front of a message about one place in a source.
std::string at(std::string_view name, std::uint64_t line);

bool file_exists(const std::string& path);

std::string read_whole_file(const std::string& path);

std::string_view without_byte_order_mark(std::string_view data);

// The entries of rows split into columns; rows too short for either column are counted in notes.
std::vector<SourceEntry> pick_columns(std::vector<std::vector<std::string>>&& rows,
                                      const std::vector<std::uint64_t>& lines, Columns columns,
                                      SourceNotes& notes);

// Reads the .index and .dict(.dz) pair that `source` stands for.
std::vector<SourceEntry> read_dictd(const std::string& source, SourceNotes& notes);

}  // namespace lexideck::tools
