// The control strings this folder sends, read from the terminal's terminfo description once, so
// no escape sequence is written by hand and every string is ready to send from a signal handler.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/terminal/key_table.hpp"

namespace lexideck::console::terminal {

struct Capabilities {
  // 0 without colours, 8 when the bright ones must show as bold, 16 or more otherwise.
  int colours = 0;
  // The terminal wraps at the right margin, and (keeps_pending_wrap) it keeps a pending wrap
  // after the last column instead of moving on at once.
  bool auto_margin = false;
  bool keeps_pending_wrap = false;

  std::string erase_display;           // clear: home and erase everything
  std::string plain_attributes;        // sgr0
  std::string bold_attribute;          // bold
  std::string blink_attribute;         // blink
  std::array<std::string, 16> foreground;  // setaf by terminal colour number, up to `colours`
  std::array<std::string, 16> background;  // setab likewise
  std::string line_start;              // cr
  // Element n moves the cursor n places (empty element 0); empty when the terminal cannot.
  std::vector<std::string> up_moves;
  std::vector<std::string> right_moves;
  // Element n goes to the start of row n + 1 of the terminal (cup), for its first 512 rows;
  // empty when the terminal cannot.
  std::vector<std::string> row_starts;
  std::string show_cursor;             // cnorm
  std::string leave_alternate_screen;  // rmcup
  std::string enter_keypad_mode;       // smkx: cursor and keypad keys send what terminfo says
  std::string leave_keypad_mode;       // rmkx
  std::string default_colours;         // op
  std::string bell_sound;              // bel
  // The alternate character set: the byte the terminal draws each VT100 letter with (acsc; 0
  // where it names none), and the strings that switch to it and back (smacs, rmacs), after
  // enabling it once (enacs).
  std::array<char, 128> alternate_characters{};
  std::string enter_alternate_charset;
  std::string exit_alternate_charset;
  std::string enable_alternate_charset;
  // What each key-table row's key sends, for the rows the terminal has, longest first.
  std::vector<std::pair<std::string, const TerminalKeyRow*>> key_sequences;

  // From the description in force (after newterm or setupterm).
  static Capabilities from_current_terminal();

  // Loads the description of `terminal_type` (TERM when null) for output on `fd` without
  // disturbing the one in force. Nothing when the type is unknown.
  static std::optional<Capabilities> load(const char* terminal_type, int fd);
};

}  // namespace lexideck::console::terminal
