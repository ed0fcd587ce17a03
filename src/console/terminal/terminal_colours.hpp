// The console's 16 colours as terminal colour numbers.
//
// The PC numbers its colours blue-green-red (1 is blue, 4 is red); terminals number them in the
// ANSI order red-green-blue (1 is red, 4 is blue). The bright halves (8 to 15) follow the same
// order eight places up.
#pragma once

#include <array>

namespace lexideck::console::terminal {

inline constexpr std::array<int, 8> kAnsiOfConsoleColour{0, 4, 2, 6, 1, 5, 3, 7};

// The terminal colour number (0 to 15) of console colour 0 to 15; higher bits (text-mode blink)
// are ignored.
constexpr int ansi_colour(int console_colour) {
  const int colour = console_colour & 15;
  return kAnsiOfConsoleColour[static_cast<unsigned>(colour & 7)] + (colour & 8);
}

constexpr bool is_bright(int console_colour) { return (console_colour & 8) != 0; }

}  // namespace lexideck::console::terminal
