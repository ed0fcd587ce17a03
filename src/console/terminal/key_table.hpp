// Terminal input as the PC keyboard's key strings.
//
// The one table of this folder's keys: each row names the terminfo capability of a string a
// terminal sends and the PC key (with modifiers) it stands for; the key string itself comes from
// the shared PC key table. Modified function and cursor keys follow the layout of the xterm
// family (F13 to F24 are Shift with F1 to F12, F25 on are Ctrl, F49 on are Alt), which terminfo
// entries of today's terminals share.
//
// Characters typed as text go through `character_key_string`: the control codes by the PC's rules,
// everything else through the CP437 table.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "charset/code_page.hpp"
#include "console/pc_keys.hpp"

namespace lexideck::console::terminal {

struct TerminalKeyRow {
  const char* capability;  // terminfo name of the string the terminal sends
  PcKey key;
  Modifiers modifiers;
};

std::span<const TerminalKeyRow> terminal_key_table();

// The key string of the row (empty for keys the PC gives nothing for, like the keypad's 5).
std::string key_string(const TerminalKeyRow& row);

// What a typed character gives: Enter 13, Tab 9, Backspace 8 (the terminal may send 8 or 127),
// Esc 27, Ctrl with a letter 1 to 26, the other control codes 28 to 31 as themselves, code 0
// (Ctrl-2) code 0 and 3, and every other character its code in the set's page (437 unless the set
// names another). Nothing for characters the page lacks.
std::string character_key_string(char32_t character,
                                 const charset::CodePage& page = charset::default_code_page());

// The keys a typed character gives: ASCII and control codes as `character_key_string`, every
// other character as import writes it in the page (its code, or the plain letters it is spelled
// with: oe for the ligature); nothing for one import can only replace.
void append_character_keys(char32_t character, std::vector<std::string>& keys,
                           const charset::CodePage& page = charset::default_code_page());

}  // namespace lexideck::console::terminal
