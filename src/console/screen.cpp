// The screen model and glyph recovery.
#include "console/screen.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "console/font.hpp"

namespace lexideck::console {
namespace {

constexpr std::uint8_t kBlankCode = 32;


// The writers trust the console to have checked positions; in debug builds (the sanitizer
// runs) a position off the store stops the program at the faulty call instead of writing
// over whatever lies beyond.
[[maybe_unused]] constexpr bool pixel_rows_in_range(int y_begin, int y_end) {
  return 0 <= y_begin && y_begin <= y_end && y_end <= kScreenHeight;
}
[[maybe_unused]] constexpr bool text_rows_in_range(int first_row, int last_row) {
  return 1 <= first_row && first_row <= last_row && last_row <= kTextRows;
}
[[maybe_unused]] constexpr bool column_in_range(int column) { return 1 <= column && column <= kColumns; }

}  // namespace

Screen::Screen()
    : pixels_(std::size_t(kScreenWidth) * kScreenHeight),
      cells_(std::size_t(kColumns) * kTextRows, TextCell{}) {}

std::optional<CellGlyph> Screen::recover_cell(int row, int column) const {
  if (row < 1 || row > kGraphicsRows || column < 1 || column > kColumns) return std::nullopt;
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  apply_deferred_rows(y0, y0 + kCellHeight);
  std::uint8_t colour = 0;
  GlyphRows bitmap{};
  for (int dy = 0; dy < kCellHeight; ++dy) {
    const std::uint8_t* line = &pixels_[index(x0, y0 + dy)];
    std::uint8_t bits = 0;
    for (int dx = 0; dx < kCellWidth; ++dx) {
      const std::uint8_t p = line[dx];
      if (p == 0) continue;
      if (colour == 0) {
        colour = p;
      } else if (p != colour) {
        return std::nullopt;  // two colours: not one glyph
      }
      bits |= static_cast<std::uint8_t>(0x80u >> dx);
    }
    bitmap[std::size_t(dy)] = bits;
  }
  if (colour == 0) return CellGlyph{kBlankCode, 0};
  const std::size_t cell = std::size_t(row - 1) * kColumns + std::size_t(column - 1);
  const std::uint8_t drawn = drawn_codes_[cell];
  const auto code = font_->code_of(bitmap, drawn);
  if (!code) return std::nullopt;
  return CellGlyph{*code, colour};
}

void Screen::stamp_pixel_rows(int y_begin, int y_end) {
  if (y_begin >= y_end) return;
  ++generation_;
  for (int y = y_begin; y < y_end; ++y) pixel_row_stamp_[std::size_t(y)] = generation_;
  for (int row = y_begin / kCellHeight; row <= (y_end - 1) / kCellHeight; ++row) {
    graphics_row_stamp_[std::size_t(row)] = generation_;
  }
}

void Screen::stamp_text_rows(int first_row, int last_row) {
  if (first_row > last_row) return;
  ++generation_;
  for (int row = first_row; row <= last_row; ++row) text_row_stamp_[std::size_t(row - 1)] = generation_;
}

void Screen::fill_pixels(std::uint8_t colour) { fill_pixel_rows(0, kScreenHeight, colour); }

void Screen::apply_deferred_rows_now(int y_begin, int y_end) const {
  const int from = std::max(y_begin, deferred_begin_);
  const int to = std::min(y_end, deferred_end_);
  for (int y = from; y < to; ++y) {
    const auto at = std::size_t(y);
    if (span_pending_[at] == 0) continue;
    std::memset(&pixels_[index(span_x_begin_[at], y)], span_colour_[at],
                std::size_t(span_x_end_[at] - span_x_begin_[at] + 1));
    span_pending_[at] = 0;
    row_written_[at] = true;
  }
  // Every row of the range is applied now; what is left lies on one side of it.
  if (from == deferred_begin_) deferred_begin_ = std::max(deferred_begin_, to);
  if (to == deferred_end_) deferred_end_ = std::min(deferred_end_, from);
  if (deferred_begin_ >= deferred_end_) {
    deferred_begin_ = kScreenHeight;
    deferred_end_ = 0;
  }
}

void Screen::fill_pixel_rows(int y_begin, int y_end, std::uint8_t colour) {
  assert(pixel_rows_in_range(y_begin, y_end));
  // Each row becomes a span kept aside, over whatever was kept there: a screen is cleared
  // several times on the way to its first look, and rows no one draws on or reads are never
  // written at all.
  if (y_begin >= y_end) return;
  for (int y = y_begin; y < y_end; ++y) {
    if (colour == 0 && !row_written_[std::size_t(y)]) {
      span_pending_[std::size_t(y)] = 0;
    } else {
      set_span(std::size_t(y), 0, kScreenWidth - 1, colour);
    }
  }
  keep_aside(y_begin, y_end);
  stamp_pixel_rows(y_begin, y_end);
}

void Screen::set_pixel(int x, int y, std::uint8_t colour) {
  assert(0 <= x && x < kScreenWidth && pixel_rows_in_range(y, y + 1));
  apply_deferred_rows(y, y + 1);
  pixels_[index(x, y)] = colour;
  row_written_[std::size_t(y)] = true;
  stamp_pixel_rows(y, y + 1);
}

void Screen::fill_run_spans(std::span<const RunSpan> spans, int x_begin, int x_end,
                            std::uint64_t lines) {
  assert(0 <= x_begin && x_begin <= x_end && x_end < kScreenWidth);
  const std::uint64_t before = generation_;
  for (const RunSpan& span : spans) {
    assert(pixel_rows_in_range(span.y, span.y + 1) && span.line < lines);
    const std::size_t y = span.y;
    // An earlier span that sticks out of this one still shows there.
    if (sticks_out(y, x_begin, x_end)) apply_deferred_rows_now(span.y, span.y + 1);
    set_span(y, x_begin, x_end, span.colour);
    keep_aside(span.y, span.y + 1);
    const std::uint64_t stamp = before + span.line + 1;
    pixel_row_stamp_[y] = stamp;
    // A band's stamp is that of the last line drawn on any of its rows.
    std::uint64_t& band = graphics_row_stamp_[y / kCellHeight];
    band = std::max(band, stamp);
  }
  generation_ = before + lines;
}

void Screen::draw_glyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
  assert(1 <= row && row <= kGraphicsRows && column_in_range(column));
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  apply_deferred_rows(y0, y0 + kCellHeight);
  // A blank on rows never written leaves them as they are: every screen clears its work area
  // with blanks, mostly over rows nothing has drawn on yet.
  const bool unwritten = std::none_of(row_written_.begin() + y0,
                                      row_written_.begin() + y0 + kCellHeight,
                                      [](bool written) { return written; });
  drawn_codes_[std::size_t(row - 1) * kColumns + std::size_t(column - 1)] = code;
  if (!(unwritten && font_->is_blank(code))) {
    font_->blit(code, colour, 0, &pixels_[index(x0, y0)], kScreenWidth);
    std::fill_n(row_written_.begin() + y0, kCellHeight, true);
  }
  stamp_pixel_rows(y0, y0 + kCellHeight);
}

void Screen::scroll_graphics_rows(int first_row, int last_row) {
  assert(1 <= first_row && first_row <= last_row && last_row <= kGraphicsRows);
  const int y_first = (first_row - 1) * kCellHeight;
  const int y_last = last_row * kCellHeight;  // one past the band of last_row
  apply_deferred_rows(y_first, y_last);
  if (last_row > first_row) {
    std::memmove(&pixels_[index(0, y_first)], &pixels_[index(0, y_first + kCellHeight)],
                 std::size_t(y_last - y_first - kCellHeight) * kScreenWidth);
  }
  std::fill(pixels_.begin() + std::ptrdiff_t(index(0, y_last - kCellHeight)),
            pixels_.begin() + std::ptrdiff_t(index(0, y_last)), std::uint8_t{0});
  std::copy(drawn_codes_.begin() + first_row * kColumns, drawn_codes_.begin() + last_row * kColumns,
            drawn_codes_.begin() + (first_row - 1) * kColumns);
  std::fill(row_written_.begin() + y_first, row_written_.begin() + y_last, true);
  stamp_pixel_rows(y_first, y_last);
}

void Screen::fill_cells(int first_row, int last_row, TextCell blank) {
  assert(text_rows_in_range(first_row, last_row));
  std::fill(cells_.begin() + (first_row - 1) * kColumns, cells_.begin() + last_row * kColumns,
            blank);
  stamp_text_rows(first_row, last_row);
}

void Screen::put_cell(int row, int column, TextCell value) {
  assert(text_rows_in_range(row, row) && column_in_range(column));
  cells_[std::size_t(row - 1) * kColumns + std::size_t(column - 1)] = value;
  stamp_text_rows(row, row);
}

void Screen::scroll_text_rows(int first_row, int last_row, TextCell blank) {
  assert(text_rows_in_range(first_row, last_row));
  std::copy(cells_.begin() + first_row * kColumns, cells_.begin() + last_row * kColumns,
            cells_.begin() + (first_row - 1) * kColumns);
  std::fill(cells_.begin() + (last_row - 1) * kColumns, cells_.begin() + last_row * kColumns,
            blank);
  stamp_text_rows(first_row, last_row);
}

void Screen::set_font(const Font& font) {
  font_ = &font;
  touch_all();
}

void Screen::touch_all() {
  stamp_pixel_rows(0, kScreenHeight);
  stamp_text_rows(1, kTextRows);
}

}  // namespace lexideck::console
