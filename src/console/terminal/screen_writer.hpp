// The end-of-program writer: puts the 80x25 text screen (the exit picture, the fatal error
// lines) onto the terminal's normal screen, or onto a file or pipe, so it outlives the program.
//
// On a terminal the screen is cleared, the rows are written in their colours and the cursor is
// left where the program left it, so whatever the shell prints next shows under the picture. To
// a file or pipe the rows go as plain UTF-8 lines, without control sequences. Every cell goes
// through the CP437 table, so no byte of the program's data reaches the output as a control code.
//
// Shared by the terminal display and the window display.
#pragma once

#include <string>

#include "console/screen.hpp"
#include "console/terminal/capabilities.hpp"
#include "console/terminal/glyph_encoding.hpp"

namespace lexideck::console {
class Console;
}

namespace lexideck::console::terminal {

// Where the program left the cursor: row 1 to 25, column 1 to 81 (81: a wrap is pending).
struct TextCursor {
  int row = 1;
  int column = 1;
};

// The text screen as plain lines (UTF-8 unless `glyphs` says otherwise), trailing blanks
// dropped, each line ended by "\n": every row up to the last that holds something, and enough
// empty ones that the next line of output starts on the cursor's row.
// The cells are bytes of `page`.
std::string plain_text_screen(const Screen& screen, TextCursor cursor,
                              const GlyphEncoding& glyphs = GlyphEncoding::utf8(),
                              const charset::CodePage& page = charset::default_code_page());

// The terminal's size as far as it is known; 0 rows: not known.
struct TerminalSize {
  TerminalSize(int columns_, int rows_ = 0) : columns(columns_), rows(rows_) {}  // NOLINT: from a width
  int columns;
  int rows;
};

// The text screen for a terminal `size.columns` wide (rows are cut there): erase the display,
// the rows in colour, the cursor placed. Cells of light grey on black use the terminal's own
// colours, so the lines read like ordinary output on any background.
std::string terminal_text_screen(const Screen& screen, TextCursor cursor,
                                 const Capabilities& caps, TerminalSize size,
                                 const GlyphEncoding& glyphs = GlyphEncoding::utf8(),
                                 const charset::CodePage& page = charset::default_code_page());

// Writes the console's text screen to `fd`: the terminal form when `fd` is a terminal whose
// description loads (TERM), the plain form otherwise. Call it after any full-screen mode has been
// left. Characters of the console's page go out in the user's locale (glyph_encoding.hpp). Throws
// CouldNot, saying why,
// when the output cannot be written.
void write_text_screen(const Console& console, int fd);

// The same with the terminal's capabilities and characters known (the terminal display has them).
void write_text_screen(const Console& console, int fd, const Capabilities& caps,
                       const GlyphEncoding& glyphs);

// Writes all of `bytes` to `fd`, retrying after interruptions and short writes; false, with
// errno set, when the output takes no more.
bool write_all(int fd, const std::string& bytes);

}  // namespace lexideck::console::terminal
