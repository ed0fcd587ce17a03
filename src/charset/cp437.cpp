// Code page 437 to Unicode and back, and small UTF-8 helpers.
#include "charset/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace lexideck::charset {
namespace {

// Indexed by the code itself. Slot 0 holds a space, which is one-way: the reverse table starts at
// code 1, so a space turns back into 0x20, not 0.
constexpr std::array<char16_t, 32> kLowGraphics{
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Indexed by code minus 128, so the order is the mapping: 0x82 is slot 2, U+00E9.
constexpr std::array<char16_t, 128> kHigh{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes people type for characters the set has under another code point.
constexpr std::array<std::pair<char32_t, std::uint8_t>, 4> kAliases{{
    {0x03B2, 0xE1},  // Greek small beta, for the sharp s the PC draws like it
    {0x2126, 0xEA},  // ohm sign
    {0x03BC, 0xE6},  // Greek small mu
    {0x2211, 0xE4},  // n-ary summation
}};

struct ReverseEntry {
  char32_t character;
  std::uint8_t code;
};

// Sorted reverse map of every code but 0 and the printable ASCII range.
const auto& reverse_table() {
  // Built and sorted on the first call, then shared by all later ones.
  static const auto table = [] {
    // The size must match what the steps below add: 31 low codes, one for 0x7F, 128 high codes and
    // the aliases, 164 in all. A spare entry would stay zero and sort to the front as U+0000 with
    // code 0; one too few would write past the end.
    std::array<ReverseEntry, 31 + 1 + 128 + kAliases.size()> entries{};
    std::size_t n = 0;
    for (int code = 1; code < 32; ++code) entries[n++] = {kLowGraphics[code], std::uint8_t(code)};
    entries[n++] = {0x2302, 0x7F};
    for (int i = 0; i < 128; ++i) entries[n++] = {kHigh[i], std::uint8_t(0x80 + i)};
    for (auto [character, code] : kAliases) entries[n++] = {character, code};
    // `unicode_to_cp437` searches by halves and needs this order. The sort does not keep equal
    // entries in sequence, so a new alias must not repeat a character already in the tables, or
    // either code could be found.
    std::sort(entries.begin(), entries.end(),
              [](const ReverseEntry& a, const ReverseEntry& b) { return a.character < b.character; });
    return entries;
  }();
  return table;
}

}  // namespace

// Gives a character for every byte. Codes below 32 become their graphics, not control characters:
// a line feed, 0x0A, gives U+25D9, so a caller that wants line breaks must split the text first.
char32_t cp437_to_unicode(std::uint8_t code) {
  if (code < 32) return kLowGraphics[code];
  if (code < 127) return code;
  if (code == 127) return 0x2302;
  return kHigh[code - 128];
}

// Printable ASCII maps to itself without a search. Control characters and U+007F are not in the
// table and give nothing; code 0x7F is reached through U+2302 instead.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
  const auto& table = reverse_table();
  auto it = std::lower_bound(table.begin(), table.end(), character,
                             [](const ReverseEntry& e, char32_t c) { return e.character < c; });
  // The search stops at the first entry not less than `character`, which may be the end or a
  // different character.
  if (it != table.end() && it->character == character) return it->code;
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values past U+10FFFF have no UTF-8 form, so U+FFFD is written for them.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead byte carries the top bits, each following byte six more: U+00E9 becomes 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) append_utf8(out, cp437_to_unicode(b));
  return out;
}

// Takes at least one byte from non-empty text, so a loop until empty ends. Malformed input costs
// one byte and gives U+FFFD, as does empty text, so callers test for empty themselves.
char32_t take_utf8(std::string_view& text) {
  if (text.empty()) return 0xFFFD;
  const auto lead = static_cast<unsigned char>(text[0]);
  int length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    text.remove_prefix(1);
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // The leads 0xC0 and 0xC1 are left out above because they could only begin overlong forms.
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  // A sequence cut off by the end loses only its lead: 0xE2 0x82 gives U+FFFD twice, the second
  // time for the stray 0x82.
  if (text.size() < static_cast<std::size_t>(length)) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) {
      // Only the lead goes, so the byte that broke the sequence is read afresh: 0xC3 0x41 gives
      // U+FFFD, then "A".
      text.remove_prefix(1);
      return 0xFFFD;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  static constexpr char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The minimum is indexed by sequence length: 0xE0 0x80 0xAF decodes to 0x2F, below 0x800, and is
  // refused.
  if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  text.remove_prefix(length);
  return c;
}

std::string utf8_to_cp437(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const char32_t c = take_utf8(text);
    // A zero character is replaced, so no zero byte reaches the result unless `replacement` is
    // one.
    if (c == 0) {
      out += replacement;
    } else if (c < 0x80) {
      out += static_cast<char>(c);  // ASCII, control codes included, is the same in both
    } else if (auto code = unicode_to_cp437(c)) {
      // This can yield a code below 32: U+263A becomes byte 0x01, the same byte the control
      // character U+0001 gives.
      out += static_cast<char>(*code);
    } else {
      // Malformed input ends here too, one replacement for each byte dropped, as U+FFFD has no
      // code in the table.
      out += replacement;
    }
  }
  return out;
}

}  // namespace lexideck::charset
