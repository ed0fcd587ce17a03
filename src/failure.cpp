// The failure table and the `Failure` exception.
#include "failure.hpp"

#include <array>
#include <cstdio>

namespace lexideck {
namespace {

// Maps failure numbers to fixed texts and condenses the place of a throw into a 32-bit code. A
// Failure keeps just its number and that code, and its text is looked up in the table on each
// request. The number list handed out by pointers is built from the same table at compile time, so
// the two cannot disagree.
struct FailureRow {
  int number;
  const char* message;
};

// Keep the rows ascending by hand: nothing sorts them, and the number list takes their order as it
// stands.
constexpr std::array<FailureRow, 16> kFailureTable{{
    {5, "Illegal function call"},
    {7, "Out of memory"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {62, "Input past end of file"},
    {64, "Bad file name"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {75, "Path/File access error"},
    {76, "Path not found"},
}};

constexpr auto kNumbers = [] {
  std::array<int, kFailureTable.size()> numbers{};
  for (std::size_t i = 0; i < kFailureTable.size(); ++i) numbers[i] = kFailureTable[i].number;
  return numbers;
}();

// FNV-1a over the file's base name and the line: stable across runs and build directories.
std::uint32_t location_hash(const RaisingStep& where) {
  std::string_view file = where.file;
  if (auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  auto mix = [&hash](unsigned char byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  for (char c : file) mix(static_cast<unsigned char>(c));
  const unsigned line = where.line;
  for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(line >> (8 * i)));
  return hash;
}

}  // namespace

std::string_view failure_message(int number) {
  for (const auto& row : kFailureTable) {
    if (row.number == number) return row.message;
  }
  return {};
}

bool is_known_failure(int number) { return !failure_message(number).empty(); }

const int* failure_numbers_begin() { return kNumbers.data(); }
const int* failure_numbers_end() { return kNumbers.data() + kNumbers.size(); }

Failure::Failure(FailureNumber number, RaisingStep where)
    : number_(static_cast<int>(number)), location_code_(location_hash(where)) {}

const char* Failure::what() const noexcept {
  const auto message = failure_message(number_);
  // data() can serve as a C string because the view covers a whole literal of the table,
  // terminator included.
  return message.empty() ? "Unknown failure" : message.data();
}

std::string Failure::location() const {
  // Four digits, a colon, four digits and the terminator fill the ten bytes exactly; code 0x12ABCD
  // gives "0012:ABCD".
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(location_code_ >> 16),
                static_cast<unsigned>(location_code_ & 0xFFFFu));
  return text;
}

}  // namespace lexideck
