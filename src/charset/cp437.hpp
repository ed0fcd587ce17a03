// The PC character set (code page 437) and UTF-8: the one table every edge of the program uses.
//
// Data files and key strings hold CP437 bytes. Text meets UTF-8 only where it leaves or enters
// the program (terminal output, typed text, the data tool). Codes 1 to 31 and 127 map to the
// graphic characters the PC shows for them, so no byte ever reaches a terminal as a control code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lexideck::charset {

// The character the PC shows for a CP437 code. Code 0 shows as a blank and maps to U+0020.
char32_t cp437_to_unicode(std::uint8_t code);

// The CP437 code of a Unicode character, if the PC character set has it. Code 0 is never the
// answer; a few common look-alikes (Greek beta for sharp s, the ohm and micro signs) are accepted.
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

// Appends the UTF-8 form of a Unicode scalar value (invalid values become U+FFFD).
void append_utf8(std::string& out, char32_t character);

// CP437 bytes to UTF-8, every byte through the table.
std::string cp437_to_utf8(std::string_view bytes);

// Decodes one UTF-8 character from the front of `text` and removes it. Malformed input gives
// U+FFFD and consumes one byte, so decoding always advances.
char32_t take_utf8(std::string_view& text);

// UTF-8 to CP437. ASCII (control codes too) passes unchanged; NUL and characters without a CP437
// code become `replacement`, so nothing is dropped silently.
std::string utf8_to_cp437(std::string_view text, char replacement = '?');

}  // namespace lexideck::charset
