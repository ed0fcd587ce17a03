// Reading the control strings from terminfo, padding resolved through tputs.
#include "console/terminal/capabilities.hpp"

#include <algorithm>

#include <curses.h>
#include <term.h>

namespace lexideck::console::terminal {
namespace {

// tputs hands its output to a plain function; this is where it goes.
std::string* tputs_target = nullptr;

// Matches the callback type tputs expects, which carries no context argument, so the destination
// comes from tputs_target; that pointer must be set before tputs runs.
int append_to_target(int c) {
  tputs_target->push_back(static_cast<char>(c));
  return c;
}

// Runs the string through tputs with one affected line and collects the bytes instead of writing
// them. The target points at a local, so it is set only for the duration of the call. Null gives
// an empty string, which callers read as "not available".
std::string expanded(const char* text) {
  if (text == nullptr) return {};
  std::string out;
  tputs_target = &out;
  tputs(text, 1, append_to_target);
  tputs_target = nullptr;
  return out;
}

// tigetstr reports an absent capability as null and a name that is no string capability as -1;
// both become null here, so callers need one test.
const char* string_capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

std::string fixed(const char* name) { return expanded(string_capability(name)); }

std::string with_parameter(const char* name, int parameter) {
  const char* format = string_capability(name);
  if (format == nullptr) return {};
  return expanded(tiparm(format, parameter));
}

// Moves of 1 to `most` places: the parameterised form, else the one-place form repeated.
std::vector<std::string> moves(const char* parameterised, const char* single, int most) {
  // One element more than `most`, so the index is the distance itself: moves of 1 to 30 need 31
  // elements.
  std::vector<std::string> out(static_cast<std::size_t>(most) + 1);
  const std::string one = fixed(single);
  for (int n = 1; n <= most; ++n) {
    std::string move = with_parameter(parameterised, n);
    if (move.empty() && !one.empty()) {
      for (int i = 0; i < n; ++i) move += one;
    }
    // One distance that cannot be made empties the whole table, so a non-empty result has a string
    // for every distance from 1 to `most`.
    if (move.empty()) return {};
    out[static_cast<std::size_t>(n)] = std::move(move);
  }
  return out;
}

}  // namespace

Capabilities Capabilities::from_current_terminal() {
  Capabilities caps;
  const int colours = tigetnum("colors");
  const int pairs = tigetnum("pairs");
  caps.colours = colours > 0 && pairs > 0 ? colours : 0;
  // tigetflag gives -1 for a name that is no boolean capability, so only a positive result counts
  // as set.
  caps.auto_margin = tigetflag("am") > 0;
  caps.keeps_pending_wrap = tigetflag("xenl") > 0;
  caps.erase_display = fixed("clear");
  caps.plain_attributes = fixed("sgr0");
  caps.bold_attribute = fixed("bold");
  caps.blink_attribute = fixed("blink");
  // Only the first 8 or 16 colours get strings: 256 colours give 16, 8 give 8, and 4 give none,
  // which sets `colours` to 0 below.
  const int usable = caps.colours >= 16 ? 16 : (caps.colours >= 8 ? 8 : 0);
  for (int n = 0; n < usable; ++n) {
    caps.foreground[static_cast<std::size_t>(n)] = with_parameter("setaf", n);
    caps.background[static_cast<std::size_t>(n)] = with_parameter("setab", n);
  }
  if (usable == 0 || caps.foreground[0].empty() || caps.background[0].empty()) {
    caps.colours = 0;
    caps.foreground = {};
    caps.background = {};
  }
  caps.line_start = fixed("cr");
  if (caps.line_start.empty()) caps.line_start.assign(1, '\r');
  constexpr int kMostRows = 30;
  constexpr int kMostColumns = 80;
  // Rows of the terminal the display may address (the screen is centred in a larger one).
  constexpr int kMostTerminalRows = 512;
  caps.up_moves = moves("cuu", "cuu1", kMostRows);
  caps.right_moves = moves("cuf", "cuf1", kMostColumns);
  if (const char* cup = string_capability("cup"); cup != nullptr) {
    for (int row = 0; row < kMostTerminalRows; ++row) {
      // Rows count from 0 here. Each result is copied out before the next tiparm call, which may
      // reuse its buffer.
      caps.row_starts.push_back(expanded(tiparm(cup, row, 0)));
    }
  }
  caps.show_cursor = fixed("cnorm");
  caps.leave_alternate_screen = fixed("rmcup");
  caps.enter_keypad_mode = fixed("smkx");
  caps.leave_keypad_mode = fixed("rmkx");
  caps.default_colours = fixed("op");
  caps.bell_sound = fixed("bel");
  caps.enter_alternate_charset = fixed("smacs");
  caps.exit_alternate_charset = fixed("rmacs");
  caps.enable_alternate_charset = fixed("enacs");
  // acsc is a run of byte pairs, letter then the byte to send. Without it or a way back out of the
  // set, the entry string is cleared, which GlyphEncoding takes as no alternate set.
  if (const char* pairs = string_capability("acsc"); pairs != nullptr && !caps.exit_alternate_charset.empty()) {
    for (const char* at = pairs; at[0] != 0 && at[1] != 0; at += 2) {
      const auto letter = static_cast<unsigned char>(at[0]);
      if (letter < caps.alternate_characters.size()) caps.alternate_characters[letter] = at[1];
    }
  } else {
    caps.enter_alternate_charset.clear();
  }
  for (const TerminalKeyRow& row : terminal_key_table()) {
    // Key strings are sent as they stand: no padding to resolve.
    if (const char* sent = string_capability(row.capability); sent != nullptr && *sent != 0) {
      caps.key_sequences.emplace_back(sent, &row);
    }
  }
  // A sequence that begins with a shorter one comes before it; equal lengths keep the key table's
  // order.
  std::stable_sort(caps.key_sequences.begin(), caps.key_sequences.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  return caps;
}

std::optional<Capabilities> Capabilities::load(const char* terminal_type, int fd) {
  TERMINAL* const previous = cur_term;
  int error = 0;
  // With an error pointer given, setupterm returns on failure instead of ending the program.
  if (setupterm(terminal_type, fd, &error) != OK) {
    // A failed setupterm leaves nothing new in force.
    set_curterm(previous);
    return std::nullopt;
  }
  TERMINAL* const loaded = cur_term;
  Capabilities caps = from_current_terminal();
  // The previous description is put back before the loaded one is freed, so cur_term never points
  // at freed memory. The strings in caps are copies and outlive it.
  set_curterm(previous);
  del_curterm(loaded);
  return caps;
}

}  // namespace lexideck::console::terminal
