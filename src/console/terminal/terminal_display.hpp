// The console shown in a terminal, through ncursesw.
//
// Start mode is the terminal's own screen: nothing is drawn, the start-up report is ordinary
// output, and a key wait reads keys without echo. Graphics mode shows the 80x30 grid on the
// alternate screen, centred, with a notice instead while the terminal is too small (keys typed
// then are held until the screen is back: nobody types blind into the program). Text mode is
// drawn the same way at 80x25; when the program ends from it, the alternate screen is left and
// the text screen written onto the normal screen, where it stays (see screen_writer.hpp).
//
// The terminal is given back on every way out of the process (terminal_restore.hpp).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <termios.h>

#include "console/console.hpp"
#include "console/display.hpp"
#include "console/end_request.hpp"
#include "console/terminal/capabilities.hpp"
#include "console/terminal/cell_look.hpp"
#include "console/terminal/glyph_encoding.hpp"
#include "console/terminal/key_decoder.hpp"
#include "console/terminal/output_budget.hpp"
#include "console/terminal/terminal_handles.hpp"

namespace lexideck::console::terminal {

// Which terminal to run on.
struct TerminalDevice {
  int input_fd = 0;
  int output_fd = 1;
  std::string type;        // terminfo name; empty for TERM
  bool close_input = false;   // the display opened it: it closes it
  bool close_output = false;  // (once, when both are the same descriptor)
  // Bytes a second the animation may send; 0: as idle_output_rate says for the connection.
  int output_bytes_per_second = 0;
};

class TerminalDisplay final : public Display {
 public:
  // How long after an Esc the display waits for the rest of an Alt combination or a key's
  // sequence before taking it as the Esc key.
  static constexpr int kEscapeDelayMilliseconds = 50;

  // The terminal the program runs in: standard input if it is a terminal, else /dev/tty; output
  // to standard output if it is a terminal, else to that same terminal. Throws CouldNot, saying
  // why, when there is no terminal.
  static std::unique_ptr<TerminalDisplay> open();

  // Throws CouldNot when the device is no terminal. A terminal of a type terminfo does
  // not know serves start mode; the switch to another mode then throws EndRequested, saying what
  // to do about it.
  explicit TerminalDisplay(TerminalDevice device);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void mode_changed(const Console& console, Mode previous) override;
  void present(const Console& console) override;
  void pump_keys(KeyQueue& keys) override;
  void wait_until(Clock::time_point deadline, KeyQueue& keys) override;
  void discard_pending_input() override;
  void bell() override;
  void program_ended(const Console& console) override;

  // For tests: the capabilities in use and whether the small-terminal notice is on show.
  const Capabilities& capabilities() const { return caps_; }
  bool showing_size_notice() const { return showing_notice_; }

 private:
  enum class ColourScheme { none, eight, sixteen };

  void start_curses();
  void resume_curses();
  // Keypad mode, the leave sequence and a full redraw, whenever the full screen is (back) up.
  void claim_full_screen();
  void leave_curses();
  // How the terminal takes input while no curses screen is up. Quiet: no echo, no line
  // editing, so keys typed at any time wait unseen for the program, as on the PC. Keys: quiet,
  // and Ctrl-C, Ctrl-Z, Ctrl-S and the like are keys too; taken while a key wait reads.
  enum class InputMode { shell, quiet, keys };
  void set_input_mode(InputMode mode);
  // Moves the bytes the terminal has sent into the decoder, stamped with their arrival; waits up
  // to `wait_ms` for the first of them.
  void read_input(int wait_ms = 0);
  void decode_keys(KeyQueue& keys);
  void read_keys(KeyQueue& keys, int wait_ms = 0);
  // Follows the terminal's size; true when it changed.
  bool size_changed();
  void ring_pending_bell();
  // Sets the terminal's modes (and screen) again after the process was stopped and continued.
  void resume_if_continued();
  // Shows and types the set's page from now on (page 437 until the console names another).
  void use_code_page(const charset::CodePage& page);
  void lay_out(const Console& console);
  void draw_notice(int rows);
  // Hands the row to ncurses when it looks different from what the terminal shows. Returns at
  // most how many bytes that sends (0: the row was unchanged).
  std::size_t draw_row(const Console& console, int row);
  std::size_t glyph_bytes(const TerminalGlyph& glyph) const;
  // Whether the row is one the animation's lines cross (and waits for the budget).
  static bool in_band(const Console& console, int row);
  // Whether the terminal may wrap otherwise than its description says (below).
  bool wrap_is_uncertain() const;
  // Sends what is drawn so far and addresses the cursor at the start of `terminal_row`.
  void send_row_and_address_cursor(int terminal_row);
  bool input_waiting(int timeout_ms);

  TerminalDevice device_;  // as given; its descriptors are held by the two owners below
  TerminalDescriptor input_;
  TerminalDescriptor output_;
  Capabilities caps_;
  std::string type_problem_;  // why the full screen cannot be shown; empty when it can
  TerminalStream curses_in_;
  TerminalStream curses_out_;
  CursesScreen screen_;  // after its streams, so it goes before them
  bool curses_active_ = false;
  InputMode input_mode_ = InputMode::shell;
  termios shell_modes_{};
  std::string leave_sequence_;
  ColourScheme colours_ = ColourScheme::none;
  GlyphEncoding glyphs_;
  const charset::CodePage* page_ = &charset::default_code_page();
  bool linux_console_ = false;
  std::optional<KeyDecoder> decoder_;
  std::vector<std::string> held_keys_;  // typed while the size notice shows
  bool bell_pending_ = false;
  std::chrono::steady_clock::time_point last_input_check_{};

  // What is on the terminal: the layout and each cell as last drawn.
  bool layout_dirty_ = true;
  bool showing_notice_ = false;
  int origin_row_ = 0;
  int origin_column_ = 0;
  std::uint64_t shown_generation_ = 0;
  std::vector<CellLook> shown_;  // kGraphicsRows x kColumns
  // Rows changed since they were last sent, and the band row whose turn is next.
  std::array<bool, kGraphicsRows> pending_rows_{};
  int next_band_row_ = 0;
  OutputBudget budget_;
  std::size_t attribute_bytes_ = 0;
};

}  // namespace lexideck::console::terminal
