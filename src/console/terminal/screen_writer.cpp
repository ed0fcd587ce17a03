// The text screen as plain lines or as a coloured terminal picture.
#include "console/terminal/screen_writer.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "charset/cp437.hpp"
#include "console/console.hpp"
#include "console/terminal/terminal_colours.hpp"
#include "could_not.hpp"

namespace lexideck::console::terminal {
namespace {

constexpr int kDefaultForeground = 7;

bool is_blank_glyph(std::uint8_t character) {
  return character == 0 || character == 32 || character == 255;
}

// The column after the last cell that shows something; a blank on black shows nothing.
int content_end(const Screen& screen, int row) {
  for (int column = kColumns; column >= 1; --column) {
    const TextCell& cell = screen.cell(row, column);
    if (!is_blank_glyph(cell.character) || cell.background != 0) return column;
  }
  return 0;
}

int last_content_row(const Screen& screen) {
  for (int row = kTextRows; row >= 1; --row) {
    if (content_end(screen, row) > 0) return row;
  }
  return 0;
}

// A pending wrap means the next character goes to the start of the next row.
TextCursor effective(TextCursor cursor) {
  cursor.row = std::clamp(cursor.row, 1, kTextRows);
  cursor.column = std::clamp(cursor.column, 1, kColumns + 1);
  if (cursor.column > kColumns) {
    ++cursor.row;
    cursor.column = 1;
  }
  return cursor;
}

// The glyph's bytes; `in_alternate` follows the terminal's character set (null: no terminal).
void append_glyph(std::string& out, std::uint8_t character, const GlyphEncoding& glyphs,
                  const charset::CodePage& page, const Capabilities* caps = nullptr,
                  bool* in_alternate = nullptr) {
  const TerminalGlyph glyph = glyphs.glyph(page.to_unicode(character));
  if (glyphs.is_utf8()) {
    charset::append_utf8(out, glyph.character);
    return;
  }
  const bool alternate = glyph.kind == TerminalGlyph::Kind::alternate;
  if (alternate && caps == nullptr) {
    out += plain_glyph(character);
    return;
  }
  if (in_alternate != nullptr && alternate != *in_alternate) {
    out += alternate ? caps->enter_alternate_charset : caps->exit_alternate_charset;
    *in_alternate = alternate;
  }
  out += glyphs.bytes(glyph);
}

bool is_default_look(const TextCell& cell) {
  return cell.foreground == kDefaultForeground && cell.background == 0;
}

std::string look(const TextCell& cell, const Capabilities& caps) {
  std::string out = caps.plain_attributes;
  if (cell.blinks()) out += caps.blink_attribute;
  const int foreground = ansi_colour(cell.foreground);
  const int background = ansi_colour(cell.background & 7);
  if (caps.colours >= 16) {
    out += caps.foreground[std::size_t(foreground)];
    out += caps.background[std::size_t(background)];
  } else {
    if (is_bright(cell.foreground)) out += caps.bold_attribute;
    if (caps.colours >= 8) {
      out += caps.foreground[std::size_t(foreground & 7)];
      out += caps.background[std::size_t(background)];
    }
  }
  return out;
}

}  // namespace

std::string plain_text_screen(const Screen& screen, TextCursor cursor, const GlyphEncoding& glyphs,
                              const charset::CodePage& page) {
  const TextCursor at = effective(cursor);
  const int rows = std::min(kTextRows, std::max(last_content_row(screen), at.row - 1));
  std::string out;
  for (int row = 1; row <= rows; ++row) {
    const int end = content_end(screen, row);
    for (int column = 1; column <= end; ++column) {
      append_glyph(out, screen.cell(row, column).character, glyphs, page);
    }
    out += '\n';
  }
  return out;
}

std::string terminal_text_screen(const Screen& screen, TextCursor cursor,
                                 const Capabilities& caps, TerminalSize size,
                                 const GlyphEncoding& glyphs, const charset::CodePage& page) {
  const int width = size.columns < 1 ? kColumns : size.columns;
  const TextCursor at = effective(cursor);
  const int rows = std::min(kTextRows, std::max(last_content_row(screen), at.row));
  // A terminal that wraps at once after its last column is already on the next row.
  const bool wraps_at_once = caps.auto_margin && !caps.keeps_pending_wrap;
  // Many terminals that claim to wrap at once really wait for the next character, and a line
  // start after a full row then stays on that row. From the top left, where erasing put the
  // cursor and no scrolling will move it, a row's start can be gone to directly instead.
  const bool rows_addressable =
      size.rows > rows && caps.row_starts.size() > std::size_t(std::max(rows, at.row));

  std::string out = caps.erase_display;
  if (!glyphs.is_utf8()) out += caps.enable_alternate_charset;
  bool in_alternate = false;
  bool wrapped_last_row = false;
  for (int row = 1; row <= rows; ++row) {
    const int end = std::min(content_end(screen, row), width);
    bool plain = true;
    const TextCell* previous = nullptr;
    for (int column = 1; column <= end; ++column) {
      const TextCell& cell = screen.cell(row, column);
      if (previous == nullptr || cell.foreground != previous->foreground ||
          cell.background != previous->background) {
        // Attribute strings may reset the character set too.
        if (in_alternate) out += caps.exit_alternate_charset;
        in_alternate = false;
        if (is_default_look(cell)) {
          if (!plain) out += caps.plain_attributes;
          plain = true;
        } else {
          out += look(cell, caps);
          plain = false;
        }
      }
      previous = &cell;
      append_glyph(out, cell.character, glyphs, page, &caps, &in_alternate);
    }
    if (in_alternate) out += caps.exit_alternate_charset;
    in_alternate = false;
    // Back to plain before the line ends, so no colour spills onto the rest of the row.
    if (!plain) out += caps.plain_attributes;
    wrapped_last_row = wraps_at_once && end == width;
    if (row == rows) break;
    if (wrapped_last_row && rows_addressable) {
      out += caps.row_starts[std::size_t(row)];
    } else if (!wrapped_last_row) {
      out += caps.line_start;
      out += '\n';
    }
  }

  // The cursor sits on the last row written (or the one after it, if that row wrapped).
  int on_row = std::max(rows, 1) + (wrapped_last_row ? 1 : 0);
  if (wrapped_last_row && rows_addressable) {
    out += caps.row_starts[std::size_t(at.row - 1)];
    on_row = at.row;
  } else {
    out += caps.line_start;
  }
  if (at.row > on_row) {
    for (; on_row < at.row; ++on_row) out += '\n';
  } else if (at.row < on_row && std::size_t(on_row - at.row) < caps.up_moves.size()) {
    out += caps.up_moves[std::size_t(on_row - at.row)];
  }
  const int right = std::min(at.column, width) - 1;
  if (right > 0 && std::size_t(right) < caps.right_moves.size()) {
    out += caps.right_moves[std::size_t(right)];
  }
  return out;
}

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

namespace {

TextCursor console_cursor(const Console& console) {
  return TextCursor{console.cursor_row(), console.cursor_column()};
}

void write_screen_bytes(int fd, const std::string& bytes) {
  if (!write_all(fd, bytes)) throw CouldNot(std::strerror(errno));
}

TerminalSize terminal_size(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return {size.ws_col, size.ws_row};
  return kColumns;
}

}  // namespace

void write_text_screen(const Console& console, int fd) {
  use_user_locale();
  if (::isatty(fd)) {
    if (const auto caps = Capabilities::load(nullptr, fd)) {
      write_text_screen(console, fd, *caps,
                        GlyphEncoding::for_current_locale(&*caps, console.code_page()));
      return;
    }
  }
  write_screen_bytes(fd, plain_text_screen(
                             console.screen(), console_cursor(console),
                             GlyphEncoding::for_current_locale(nullptr, console.code_page()),
                             console.code_page()));
}

void write_text_screen(const Console& console, int fd, const Capabilities& caps,
                       const GlyphEncoding& glyphs) {
  write_screen_bytes(fd, terminal_text_screen(console.screen(), console_cursor(console), caps,
                                              terminal_size(fd), glyphs, console.code_page()));
}

}  // namespace lexideck::console::terminal
