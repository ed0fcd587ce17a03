// The terminal display: ncursesw for the screen and the keys, the screen writer at the end.
#include "console/terminal/terminal_display.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <curses.h>

#include "charset/cp437.hpp"
#include "console/line_rows.hpp"
#include "console/terminal/screen_writer.hpp"
#include "console/terminal/terminal_colours.hpp"
#include "console/terminal/terminal_handles.hpp"
#include "console/terminal/terminal_restore.hpp"
#include "could_not.hpp"

namespace lexideck::console::terminal {
namespace {

constexpr std::chrono::milliseconds kInputCheckInterval{1};

// Room for a cursor move or an attribute string terminfo does not spell out for us (ncurses'
// own sgr combinations).
constexpr std::size_t kLongestMove = 16;

// The text rows the animation's lines cross.
constexpr int kBandFirstRow = kLineTopRow / kCellHeight + 1;
constexpr int kBandLastRow = kLineBottomRow / kCellHeight + 1;

constexpr std::string_view kNoticeFirstLine = "Lexideck needs a terminal of at least ";
constexpr std::string_view kNoticeSecondLine = "This one is ";
constexpr std::string_view kNoticeSecondLineEnd = ": please make it larger.";

std::string terminal_type_name(const TerminalDevice& device) {
  if (!device.type.empty()) return device.type;
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

// Pair numbers: foreground and background terminal colours packed; pair 0 (black on black)
// is the terminal's default pair and is never drawn with (a blank needs only its background).
short sixteen_colour_pair(int foreground, int background) {
  return static_cast<short>(foreground * 16 + background);
}
short eight_colour_pair(int foreground, int background) {
  return static_cast<short>((foreground & 7) * 8 + (background & 7));
}

}  // namespace

// --- Opening ---

std::unique_ptr<TerminalDisplay> TerminalDisplay::open() {
  const auto open_tty = [] { return TerminalDescriptor(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY), true); };
  TerminalDescriptor input(STDIN_FILENO, false);
  if (!::isatty(STDIN_FILENO)) {
    input = open_tty();
    if (input.get() < 0 || !::isatty(input.get())) {
      throw CouldNot("needs a terminal: neither standard input nor /dev/tty is one");
    }
  }
  TerminalDescriptor output(STDOUT_FILENO, false);
  if (!::isatty(STDOUT_FILENO)) {
    if (input.owned()) {
      output = TerminalDescriptor(input.get(), false);  // the same /dev/tty, closed once
    } else {
      // Standard output goes elsewhere: draw on the terminal standard input comes from.
      output = open_tty();
      if (output.get() < 0) output = TerminalDescriptor(STDIN_FILENO, false);
    }
  }
  TerminalDevice device;
  device.close_input = input.owned();
  device.close_output = output.owned();
  device.input_fd = input.release();
  device.output_fd = output.release();
  return std::make_unique<TerminalDisplay>(std::move(device));
}

TerminalDisplay::TerminalDisplay(TerminalDevice device)
    : device_(std::move(device)),
      input_(device_.input_fd, device_.close_input),
      output_(device_.output_fd, device_.close_output && device_.output_fd != device_.input_fd),
      budget_(device_.output_bytes_per_second > 0 ? device_.output_bytes_per_second
                                                  : idle_output_rate(std::getenv("SSH_CONNECTION")),
              std::chrono::steady_clock::now()) {
  if (!::isatty(input_.get()) || !::isatty(output_.get())) {
    throw CouldNot("needs a terminal: neither standard input nor /dev/tty is one");
  }
  use_user_locale();
  const std::string type = terminal_type_name(device_);
  std::optional<Capabilities> caps =
      type.empty() ? std::nullopt : Capabilities::load(type.c_str(), output_.get());
  if (caps) {
    caps_ = std::move(*caps);
  } else {
    // Start mode needs no description (the start-up report is plain output); the full screen
    // does, and says so when the program gets there.
    type_problem_ = type.empty()
                        ? "the terminal type is not set (TERM): set it, for example TERM=xterm-256color"
                        : "the terminal type '" + type +
                              "' is not known: install ncurses-term, or run with TERM=xterm-256color";
  }
  glyphs_ = GlyphEncoding::for_current_locale(&caps_);
  linux_console_ = type == "linux" || type.starts_with("linux-");
  decoder_.emplace(caps_.key_sequences, TypedCharacters(),
                   std::chrono::milliseconds(kEscapeDelayMilliseconds));
  tcgetattr(input_.get(), &shell_modes_);
  arm_terminal_restore(input_.get());
  set_input_mode(InputMode::quiet);
  shown_.assign(std::size_t(kGraphicsRows) * kColumns, CellLook{});
}

TerminalDisplay::~TerminalDisplay() {
  if (curses_active_) endwin();
  set_input_mode(InputMode::shell);
  disarm_terminal_restore();
  // Then the members go: ncurses' screen, its streams, the descriptors the display opened.
}

// --- Curses ---

void TerminalDisplay::start_curses() {
  curses_in_ = open_stream(input_.get(), "r");
  curses_out_ = open_stream(output_.get(), "w");
  const std::string type = terminal_type_name(device_);
  // The size comes from the terminal, as it does when the display looks for a resize: terminfo
  // entries of consoles (linux, hurd, cygwin) name none, and LINES and COLUMNS left in the
  // environment would contradict it.
  use_env(FALSE);
  use_tioctl(TRUE);
  screen_.reset(newterm(type.c_str(), curses_out_.get(), curses_in_.get()));
  if (!screen_) throw CouldNot("cannot start the terminal's screen");
  set_term(screen_.get());

  // Every key reaches the program: Ctrl-C, Ctrl-Z, Ctrl-\ are keys, Ctrl-S and Ctrl-Q no flow
  // control, Enter arrives as carriage return.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  curs_set(0);

  colours_ = ColourScheme::none;
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 256) {
      colours_ = ColourScheme::sixteen;
      for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 16; ++bg) {
          if (fg != 0 || bg != 0) init_pair(sixteen_colour_pair(fg, bg), short(fg), short(bg));
        }
      }
    } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
      colours_ = ColourScheme::eight;
      for (int fg = 0; fg < 8; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
          if (fg != 0 || bg != 0) init_pair(eight_colour_pair(fg, bg), short(fg), short(bg));
        }
      }
    }
  }

  // A change of colours and attributes as ncurses may send it: back to plain, then each part.
  std::size_t longest_colour = 0;
  for (int n = 0; n < 16; ++n) {
    longest_colour = std::max({longest_colour, caps_.foreground[std::size_t(n)].size(),
                               caps_.background[std::size_t(n)].size()});
  }
  attribute_bytes_ = kLongestMove + caps_.plain_attributes.size() + 2 * longest_colour +
                     caps_.bold_attribute.size() + caps_.blink_attribute.size() +
                     caps_.enter_alternate_charset.size() + caps_.exit_alternate_charset.size();

  leave_sequence_ = caps_.plain_attributes + caps_.default_colours + caps_.show_cursor +
                    caps_.leave_keypad_mode + caps_.leave_alternate_screen;
}

void TerminalDisplay::resume_curses() {
  if (!type_problem_.empty()) throw EndRequested::display_lost(type_problem_);
  // ncurses takes the modes in force as the shell's, to give back at endwin.
  set_input_mode(InputMode::shell);
  if (!screen_) {
    start_curses();
  } else if (!curses_active_) {
    reset_prog_mode();
    clearok(curscr, TRUE);
  }
  curses_active_ = true;
  claim_full_screen();
}

void TerminalDisplay::claim_full_screen() {
  // The keys are read here, not by ncurses: cursor keys must send what terminfo names them by.
  write_all(output_.get(), caps_.enter_keypad_mode);
  set_terminal_leave_sequence(leave_sequence_);
  layout_dirty_ = true;
}

void TerminalDisplay::leave_curses() {
  if (!curses_active_) return;
  endwin();
  write_all(output_.get(), caps_.leave_keypad_mode);
  curses_active_ = false;
  set_terminal_leave_sequence({});
}

// --- Start mode keys ---

void TerminalDisplay::set_input_mode(InputMode mode) {
  if (mode == input_mode_) return;
  if (input_mode_ == InputMode::keys) {
    write_all(output_.get(), caps_.leave_keypad_mode);
    set_terminal_leave_sequence({});
  }
  termios modes = shell_modes_;
  if (mode != InputMode::shell) {
    modes.c_lflag &= ~tcflag_t(ICANON | ECHO);
    modes.c_cc[VMIN] = 0;
    modes.c_cc[VTIME] = 0;
  }
  if (mode == InputMode::keys) {
    modes.c_lflag &= ~tcflag_t(ISIG | IEXTEN);
    modes.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR);
  }
  tcsetattr(input_.get(), TCSANOW, &modes);
  if (mode == InputMode::keys) {
    // Cursor keys then send what terminfo names them by.
    write_all(output_.get(), caps_.enter_keypad_mode);
    set_terminal_leave_sequence(caps_.leave_keypad_mode);
  }
  if (mode == InputMode::shell) decoder_->clear();
  input_mode_ = mode;
}

void TerminalDisplay::read_input(int wait_ms) {
  // Bounded, so a terminal that never stops sending cannot hold the program here.
  constexpr int kMostReads = 64;
  for (int i = 0; i < kMostReads && input_waiting(i == 0 ? wait_ms : 0); ++i) {
    char buffer[4096];
    const ssize_t n = ::read(input_.get(), buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0 && errno == EIO) throw EndRequested::display_lost("the terminal has gone away");
    if (n <= 0) return;
    decoder_->feed(std::string_view(buffer, std::size_t(n)), std::chrono::steady_clock::now());
    // A read that did not fill the buffer took all there was.
    if (std::size_t(n) < sizeof buffer) return;
  }
}

void TerminalDisplay::decode_keys(KeyQueue& keys) {
  std::vector<std::string> decoded;
  const std::size_t dropped = decoder_->take_keys(std::chrono::steady_clock::now(), decoded);
  // Keys typed while the notice hides the screen would drive a program nobody can see: they are
  // held, and act in order once the screen is back.
  for (std::string& key : decoded) held_keys_.push_back(std::move(key));
  if (!(curses_active_ && showing_notice_)) {
    for (std::string& key : held_keys_) keys.push(std::move(key));
    held_keys_.clear();
  }
  // A typed character that gives no key (the PC set cannot write it, or the locale does not know
  // the bytes: UTF-8 typed under LC_ALL=C) is lost, and the bell says so.
  for (std::size_t i = 0; i < dropped; ++i) bell();
}

bool TerminalDisplay::size_changed() {
  // ncurses learns of a resize when it reads a key, and the keys are read here.
  winsize size{};
  if (::ioctl(output_.get(), TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0 ||
      (size.ws_row == LINES && size.ws_col == COLS)) {
    return false;
  }
  resizeterm(size.ws_row, size.ws_col);
  layout_dirty_ = true;
  return true;
}

// --- Display ---

void TerminalDisplay::mode_changed(const Console& console, Mode previous) {
  use_code_page(console.code_page());
  if (console.mode() != Mode::start) {
    resume_curses();
    return;
  }
  leave_curses();  // endwin gives back the shell's modes
  // The text screen is the program's last word: it stays on the terminal's own screen.
  if (previous == Mode::text) {
    try {
      write_text_screen(console, output_.get(), caps_, glyphs_);
    } catch (const CouldNot&) {
      // A terminal that takes no more output cannot be shown the last screen either.
    }
  }
  set_input_mode(InputMode::quiet);
}

void TerminalDisplay::use_code_page(const charset::CodePage& page) {
  if (&page == page_) return;
  page_ = &page;
  glyphs_ = GlyphEncoding::for_current_locale(&caps_, page);
  decoder_->set_code_page(page);
}

void TerminalDisplay::lay_out(const Console& console) {
  const int rows = console.rows();
  showing_notice_ = LINES < rows || COLS < kColumns;
  origin_row_ = std::max(0, (LINES - rows) / 2);
  origin_column_ = std::max(0, (COLS - kColumns) / 2);
  std::fill(shown_.begin(), shown_.end(), CellLook{U'\0', 255, 255});  // matches no cell
  werase(stdscr);
  if (showing_notice_) draw_notice(rows);
  layout_dirty_ = false;
}

void TerminalDisplay::draw_notice(int rows) {
  // A size stays on one line: its blanks are taken for letters until the lines are made.
  constexpr char kJoined = '\x1f';
  const auto size = [](int columns, int lines) {
    return std::to_string(columns) + kJoined + 'x' + kJoined + std::to_string(lines);
  };
  const std::string first = std::string(kNoticeFirstLine) + size(kColumns, rows) + ".";
  const std::string second =
      std::string(kNoticeSecondLine) + size(COLS, LINES) + std::string(kNoticeSecondLineEnd);
  // Short of the last column where the terminal's way of wrapping is in doubt.
  const int room = std::max(1, wrap_is_uncertain() ? COLS - 1 : COLS);
  // Each sentence on lines of its own, broken between words where the terminal is narrow.
  std::vector<std::string> lines;
  for (const std::string& sentence : {first, second}) {
    std::string line;
    std::size_t at = 0;
    while (at < sentence.size()) {
      const std::size_t end = std::min(sentence.find(' ', at), sentence.size());
      const std::string word = sentence.substr(at, end - at);
      if (!line.empty() && line.size() + 1 + word.size() > std::size_t(room)) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
      at = end + 1;
    }
    lines.push_back(line);
  }
  for (std::string& line : lines) std::replace(line.begin(), line.end(), kJoined, ' ');
  const int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
  for (std::size_t i = 0; i < lines.size() && top + int(i) < LINES; ++i) {
    const int column = std::max(0, (room - static_cast<int>(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + int(i), column, lines[i].c_str(), room);
  }
}

std::size_t TerminalDisplay::draw_row(const Console& console, int row) {
  const bool graphics = console.mode() == Mode::graphics;
  const Screen& screen = console.screen();
  CellLook* shown = &shown_[std::size_t(row - 1) * kColumns];
  std::array<CellLook, kColumns> looks;
  bool changed = false;
  for (int column = 1; column <= kColumns; ++column) {
    CellLook& look = looks[std::size_t(column - 1)];
    if (!graphics) {
      look = text_cell_look(screen.cell(row, column), *page_);
    } else if (column > 1 && [&] {
                 // Most cells of a band row hold exactly the pixels of the cell before them.
                 const std::size_t x = std::size_t(column - 1) * kCellWidth;
                 for (int y = (row - 1) * kCellHeight; y < row * kCellHeight; ++y) {
                   const auto line = screen.pixel_row(y);
                   if (std::memcmp(&line[x], &line[x - kCellWidth], kCellWidth) != 0) return false;
                 }
                 return true;
               }()) {
      look = looks[std::size_t(column - 2)];
    } else {
      look = graphics_cell_look(screen, row, column, shown[column - 1], *page_);
    }
    if (look != shown[column - 1]) changed = true;
  }
  if (!changed) return 0;

  // What ncurses may send for the row, at most: a move to it, each change of colours and
  // attributes, and every glyph (it sends only the cells that changed, and moves over the rest
  // only where that is shorter).
  std::size_t bytes = caps_.row_starts.empty() ? kLongestMove : caps_.row_starts.back().size();
  if (wrap_is_uncertain()) bytes += bytes + attribute_bytes_;
  std::array<cchar_t, kColumns> cells{};
  attr_t previous_attributes = A_NORMAL;
  short previous_pair = 0;
  for (int column = 0; column < kColumns; ++column) {
    CellLook look = looks[std::size_t(column)];
    shown[column] = look;
    attr_t attributes = look.blink ? A_BLINK : A_NORMAL;
    short pair = 0;
    if (colours_ == ColourScheme::eight && is_bright(look.background) &&
        !is_bright(look.foreground) && look.background != 0 &&
        (look.character == U'\u2580' || look.character == U'\u2584')) {
      // Eight colours show a bright background dim: turn the half block round so the bright
      // colour is the foreground, which bold can brighten.
      std::swap(look.foreground, look.background);
      look.character = look.character == U'\u2580' ? U'\u2584' : U'\u2580';
    }
    const int foreground = ansi_colour(look.foreground);
    const int background = ansi_colour(look.background);
    switch (colours_) {
      case ColourScheme::sixteen:
        pair = sixteen_colour_pair(foreground, background);
        break;
      case ColourScheme::eight:
        pair = eight_colour_pair(foreground, background);
        if (is_bright(look.foreground)) attributes |= A_BOLD;
        break;
      case ColourScheme::none:
        if (is_bright(look.foreground)) attributes |= A_BOLD;
        break;
    }
    if (linux_console_ && (look.character == U'\u2594' || look.character == U'\u2581')) {
      // The console's font has the half blocks but not the thin ones: a thin line stays one.
      look.character = U'\u2500';
    }
    const TerminalGlyph glyph = glyphs_.glyph(look.character);
    if (glyph.kind == TerminalGlyph::Kind::alternate) attributes |= A_ALTCHARSET;
    wchar_t text[2] = {static_cast<wchar_t>(glyph.character), L'\0'};
    if (colours_ != ColourScheme::none && pair == 0) {
      // Black on black shows nothing but its background: a blank in light grey on black.
      text[0] = L' ';
      pair = colours_ == ColourScheme::sixteen ? sixteen_colour_pair(7, 0) : eight_colour_pair(7, 0);
    }
    setcchar(&cells[std::size_t(column)], text, attributes, pair, nullptr);
    if (column == 0 || attributes != previous_attributes || pair != previous_pair) {
      bytes += attribute_bytes_;
    }
    previous_attributes = attributes;
    previous_pair = pair;
    bytes += glyph_bytes(glyph);
  }
  mvwadd_wchnstr(stdscr, origin_row_ + row - 1, origin_column_, cells.data(), kColumns);
  return bytes;
}

std::size_t TerminalDisplay::glyph_bytes(const TerminalGlyph& glyph) const {
  if (glyph.kind != TerminalGlyph::Kind::locale) return 1;
  if (glyphs_.is_utf8()) {
    const char32_t c = glyph.character;
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  return glyphs_.bytes(glyph).size();
}

bool TerminalDisplay::in_band(const Console& console, int row) {
  return console.mode() == Mode::graphics && row >= kBandFirstRow && row <= kBandLastRow;
}

bool TerminalDisplay::wrap_is_uncertain() const {
  // Terminals that say they wrap as they write the last column (no xenl) are the ones ncurses
  // believes; many of them wait for the next character instead (TERM=ansi in tmux or xterm).
  // Those that say they wait all do.
  return caps_.auto_margin && !caps_.keeps_pending_wrap;
}

void TerminalDisplay::send_row_and_address_cursor(int terminal_row) {
  // Where the terminal's cursor is after its last column depends on how it wraps, and ncurses
  // takes the terminfo's word for it within one update: so the row goes out alone, and the
  // cursor is addressed before anything else is written.
  wnoutrefresh(stdscr);
  doupdate();
  if (std::size_t(terminal_row) < caps_.row_starts.size()) {
    write_all(output_.get(), caps_.row_starts[std::size_t(terminal_row)]);
    // A move to where the cursor now is sends nothing, and tells ncurses where it is.
    mvcur(terminal_row, 0, terminal_row, 0);
  }
}

void TerminalDisplay::present(const Console& console) {
  throw_if_end_signalled();
  resume_if_continued();
  ring_pending_bell();
  if (!curses_active_) return;
  // A long dictionary scan presents but does not poll: keys typed meanwhile are taken in as
  // they come, with their times, and a hang-up is noticed.
  read_input();
  size_changed();
  bool redraw_all = false;
  if (layout_dirty_) {
    lay_out(console);
    redraw_all = true;
  }
  if (showing_notice_) {
    if (redraw_all) {
      wnoutrefresh(stdscr);
      doupdate();
    }
    return;
  }
  const std::uint64_t generation = console.screen().generation();
  if (redraw_all || generation != shown_generation_) {
    for (int row = 1; row <= kGraphicsRows; ++row) {
      // Rows below text mode's 25 wait for nothing there.
      bool& pending = pending_rows_[std::size_t(row - 1)];
      if (row > console.rows()) {
        pending = false;
      } else if (redraw_all || console.row_generation(row) > shown_generation_) {
        pending = true;
      }
    }
    shown_generation_ = generation;
  }
  budget_.refill(std::chrono::steady_clock::now());
  bool sent = false;
  const auto send = [&](int row, bool held) {
    pending_rows_[std::size_t(row - 1)] = false;
    const std::size_t bytes = draw_row(console, row);
    if (bytes == 0) return;
    if (held) {
      budget_.spend(bytes);
    } else {
      budget_.spend_unheld(bytes);
    }
    sent = true;
    if (wrap_is_uncertain() && origin_column_ + kColumns >= COLS) {
      send_row_and_address_cursor(origin_row_ + row - 1);
    }
  };
  // Everything but the animation's band goes out at once (so do all rows after a new layout);
  // the band's rows as the budget allows, taking turns from where the last present stopped.
  for (int row = 1; row <= console.rows(); ++row) {
    if (pending_rows_[std::size_t(row - 1)] && (redraw_all || !in_band(console, row))) send(row, false);
  }
  constexpr int kBandRows = kBandLastRow - kBandFirstRow + 1;
  const int first_turn = next_band_row_;
  for (int turn = 0; turn < kBandRows && budget_.allows(); ++turn) {
    const int row = kBandFirstRow + (first_turn + turn) % kBandRows;
    if (!pending_rows_[std::size_t(row - 1)] || !in_band(console, row)) continue;
    send(row, true);
    next_band_row_ = (row - kBandFirstRow + 1) % kBandRows;
  }
  if (!sent) return;
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalDisplay::resume_if_continued() {
  if (!take_terminal_continued()) return;
  if (curses_active_) {
    // The stop left the full screen; ncurses comes back to it at the next update, as after any
    // endwin, and everything is drawn again.
    endwin();
    clearok(curscr, TRUE);
    claim_full_screen();
    return;
  }
  const InputMode mode = input_mode_;
  input_mode_ = InputMode::shell;  // what the terminal has now, whatever was set before
  set_input_mode(mode);
}

void TerminalDisplay::read_keys(KeyQueue& keys, int wait_ms) {
  resume_if_continued();
  if (!curses_active_) set_input_mode(InputMode::keys);
  read_input(wait_ms);
  last_input_check_ = std::chrono::steady_clock::now();
  decode_keys(keys);
}

void TerminalDisplay::pump_keys(KeyQueue& keys) {
  // The idle wait polls a thousand times a second, in bursts between its sleeps, and the sleeps
  // take input as it arrives. A look at the terminal costs system calls, so within a burst one
  // look a millisecond is plenty.
  throw_if_end_signalled();
  const auto now = std::chrono::steady_clock::now();
  if (now - last_input_check_ < kInputCheckInterval) return;
  read_keys(keys);
}

bool TerminalDisplay::input_waiting(int timeout_ms) {
  pollfd waiting{input_.get(), POLLIN, 0};
  const int result = ::poll(&waiting, 1, timeout_ms);
  // A signal (a resize, say) ends the wait; the caller looks at what it asks for. Only input that
  // is there may be read: in curses' modes a read waits for a byte.
  if (result <= 0) return false;
  // Hung up or closed: no key can come any more, and the descriptor would stay readable.
  if ((waiting.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    throw EndRequested::display_lost("the terminal has gone away");
  }
  return (waiting.revents & POLLIN) != 0;
}

void TerminalDisplay::wait_until(Clock::time_point deadline, KeyQueue& keys) {
  if (!curses_active_) set_input_mode(InputMode::keys);
  for (;;) {
    throw_if_end_signalled();
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    // An Esc waiting to be told from an Alt combination is decided when its delay is over.
    auto wake = deadline;
    if (const auto due = decoder_->decision_due(); due && *due < wake) wake = std::max(*due, now);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - now);
    const int timeout_ms = static_cast<int>(std::min<std::int64_t>(left.count(), 1000));
    const std::size_t before = keys.size();
    read_keys(keys, timeout_ms);
    if (keys.size() != before) return;
    if (curses_active_ && size_changed()) return;
  }
}

void TerminalDisplay::discard_pending_input() {
  tcflush(input_.get(), TCIFLUSH);
  decoder_->clear();
  held_keys_.clear();
}

void TerminalDisplay::bell() {
  // A meaning of thousands of bell codes rings once a frame, not thousands of times.
  bell_pending_ = true;
}

void TerminalDisplay::ring_pending_bell() {
  if (!bell_pending_) return;
  bell_pending_ = false;
  if (curses_active_) {
    beep();
  } else {
    write_all(output_.get(), caps_.bell_sound);
  }
}

void TerminalDisplay::program_ended(const Console&) {
  leave_curses();
  set_input_mode(InputMode::shell);
  disarm_terminal_restore();
}

}  // namespace lexideck::console::terminal
