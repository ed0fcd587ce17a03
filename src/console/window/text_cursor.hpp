// The text mode's cursor, as the window shows it on the last screen the program leaves: a
// blinking underline in the cell the program left the cursor in, as the PC's text mode shows it
// once a program has ended (its own runs show none).
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

namespace lexideck::console {
class Console;
}

namespace lexideck::console::window {

// The cell's pixel lines the underline takes (of 16, from 0): those the PC's text mode starts
// with on 16-line characters.
inline constexpr int kCursorFirstLine = 13;
inline constexpr int kCursorLastLine = 14;

// On half of each period and off for the other half, twice as fast as blinking text, as the
// colour adapters have it (both count frames, the cursor half as many).
inline constexpr std::chrono::milliseconds kCursorHalfPeriod{250};
bool text_cursor_shown_at(std::chrono::steady_clock::time_point time);
std::chrono::steady_clock::duration until_text_cursor_turns(std::chrono::steady_clock::time_point now);

// Draws the underline into `colours`, text mode's 640x400 colour numbers, at the console's cursor
// (a pending wrap in column 81 shows in column 80), in the foreground colour of the cell there.
// Returns the first pixel row it changed.
int draw_text_cursor(std::vector<std::uint8_t>& colours, const Console& console);

}  // namespace lexideck::console::window
