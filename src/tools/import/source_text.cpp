// What the source readers share.
#include "tools/import/source_text.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace lexideck::tools {
namespace {

// Helpers that work on a source held whole in memory: its bytes are read at once, a leading byte
// order mark is stepped over without copying, and rows already split become entries. Failures to
// read are thrown as SourceError, while short rows are only counted.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string at(std::string_view name, std::uint64_t line) {
  return std::string(name) + ":" + std::to_string(line) + ": ";
}

bool file_exists(const std::string& path) {
  struct stat info;
  // stat follows links, so a link to a regular file counts, and a directory does not.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path + ": " + std::strerror(errno));
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw SourceError(path + ": read error");
  return data;
}

std::string_view without_byte_order_mark(std::string_view data) {
  if (data.starts_with(kByteOrderMark)) data.remove_prefix(kByteOrderMark.size());
  return data;
}

std::vector<SourceEntry> pick_columns(std::vector<std::vector<std::string>>&& rows,
                                      const std::vector<std::uint64_t>& lines, Columns columns,
                                      SourceNotes& notes) {
  std::vector<SourceEntry> entries;
  entries.reserve(rows.size());
  // Column numbers count from 1, so both must be at least 1; for columns 2 and 5 a row needs five
  // values.
  const std::size_t needed = std::max(columns.word, columns.meaning);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto& row = rows[i];
    if (row.size() < needed) {
      // The old count is compared, so only the first short row leaves its line. lines must run
      // parallel to rows.
      if (notes.short_rows++ == 0) notes.first_short_row = lines[i];
      continue;
    }
    entries.push_back({std::move(row[columns.word - 1]), std::move(row[columns.meaning - 1]),
                       lines[i]});
  }
  return entries;
}

}  // namespace lexideck::tools
