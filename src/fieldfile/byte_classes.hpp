// The bytes the field rules look at, in one class table, the sets of them that end a run of
// ordinary bytes in each kind of field, and the longest field the rules allow. The field reader
// and the lookups' scan both read these, so a stop byte (and the limit) is written down once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lexideck::fieldfile {

// The longest value a field may have; a longer one is failure 5.
constexpr std::size_t kMaxFieldLength = 32767;

// One bit per byte the rules treat specially; every other byte is ordinary data.
enum ByteClass : std::uint8_t {
  kComma = 1 << 0,
  kCarriageReturn = 1 << 1,
  kLineFeed = 1 << 2,
  kQuote = 1 << 3,
  kNul = 1 << 4,    // dropped wherever it stands
  kCtrlZ = 1 << 5,  // ends the data
  kBlank = 1 << 6,
  kTab = 1 << 7,
};

// A set of byte classes (an or of ByteClass bits).
using ClassSet = std::uint8_t;

constexpr unsigned char kCtrlZByte = 26;

// The byte each class stands for; each class is exactly one byte.
constexpr std::array<unsigned char, 8> kClassBytes{',', '\r', '\n', '"', 0, kCtrlZByte, ' ', '\t'};

constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t bit = 0; bit < kClassBytes.size(); ++bit) {
    table[kClassBytes[bit]] = static_cast<std::uint8_t>(1u << bit);
  }
  return table;
}();

constexpr bool is_in(unsigned char byte, ClassSet set) { return (kByteClasses[byte] & set) != 0; }

// NUL and Ctrl-Z interrupt every run (the one vanishes, the other ends the data), and so do the
// line ends.
constexpr ClassSet kAlwaysStops = kNul | kCtrlZ | kCarriageReturn | kLineFeed;
// An unquoted field runs to a comma or a line end.
constexpr ClassSet kUnquotedStops = kAlwaysStops | kComma;
// A quoted field runs to its closing quote; CR and LF stop the run only to be kept in the value.
constexpr ClassSet kQuotedStops = kAlwaysStops | kQuote;
// A field gathered unquoted that keeps only what lies between its quotes.
constexpr ClassSet kBetweenQuotesStops = kAlwaysStops | kComma | kQuote;
// A byte that cannot begin a field seen in place: the full rules decide what it does.
constexpr ClassSet kNotPlainFirst = kBlank | kQuote | kTab | kLineFeed | kNul | kCtrlZ;

}  // namespace lexideck::fieldfile
