// What may reach a terminal: a check that output holds no control code a display would not
// send for its own purposes.
#pragma once

#include <string>

namespace lexideck::console::terminal::testing {

// Escape sequences and control codes in `output` that are not the kind a display sends itself
// (cursor moves, colours, modes, erasing, the bell, character set shifts): OSC (window titles, palettes), DCS and other
// strings, C1 codes, stray C0 codes. Empty when the output is clean, else what was found first.
std::string foreign_controls(const std::string& output);

}  // namespace lexideck::console::terminal::testing
