// The screen model and glyph recovery.
#include "console/screen.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "console/font.hpp"
#include "console/line_rows.hpp"
#include "console/vector_path.hpp"

namespace lexideck::console {
namespace {

constexpr std::uint8_t kBlankCode = 32;

// The scan lines kept aside at most: a few runs' worth, so that the rows of many thousand lines
// are worked out at once.
constexpr std::size_t kScanLinesKept = 4 * Screen::kScanLinesAtOnce;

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

// Where the spans kept aside and the stamps of a run of spans go (the screen's own fields), and
// the generation before the run.
struct SpanFields {
  std::uint16_t* x_begin;
  std::uint16_t* x_end;
  std::uint8_t* colour;
  std::uint8_t* pending;
  std::uint64_t* row_stamp;
  std::uint64_t* band_stamp;
  std::uint64_t before;
};

// Each row keeps its last span, with the stamp that span takes among as many fill_span calls.
// Without a branch on whether a row was reached (a few rows of a run are not), a field at a
// time, so each loop takes many rows at once.
[[gnu::always_inline]] inline void keep_last_spans_from(std::span<const std::uint32_t> last,
                                                        std::span<const std::uint8_t> colours,
                                                        int x_begin, int x_end, int y_begin,
                                                        const SpanFields& to) {
  constexpr std::uint32_t kNone = ~std::uint32_t{0};
  const std::size_t rows = last.size();
  std::array<std::uint8_t, kScreenHeight> colour;
  for (std::size_t k = 0; k < rows; ++k) colour[k] = colours[last[k] != kNone ? last[k] : 0];
  // The fields in locals, which the loops know alias nothing else.
  std::uint16_t* const span_begin = to.x_begin + y_begin;
  std::uint16_t* const span_end = to.x_end + y_begin;
  std::uint8_t* const span_colour = to.colour + y_begin;
  std::uint8_t* const pending = to.pending + y_begin;
  std::uint64_t* const row_stamp = to.row_stamp + y_begin;
  const std::uint32_t* const at = last.data();
  const std::uint64_t before = to.before;
  for (std::size_t k = 0; k < rows; ++k) {
    span_begin[k] = at[k] != kNone ? std::uint16_t(x_begin) : span_begin[k];
  }
  for (std::size_t k = 0; k < rows; ++k) {
    span_end[k] = at[k] != kNone ? std::uint16_t(x_end) : span_end[k];
  }
  for (std::size_t k = 0; k < rows; ++k) {
    span_colour[k] = at[k] != kNone ? colour[k] : span_colour[k];
  }
  for (std::size_t k = 0; k < rows; ++k) {
    pending[k] = at[k] != kNone ? std::uint8_t{1} : pending[k];
  }
  for (std::size_t k = 0; k < rows; ++k) {
    row_stamp[k] = at[k] != kNone ? before + at[k] + 1 : row_stamp[k];
  }
  // A band's stamp is never older than its rows' stamps, so the newest of them is its own.
  const int y_end = y_begin + int(rows);
  for (int band = y_begin / kCellHeight; band <= (y_end - 1) / kCellHeight; ++band) {
    std::uint64_t newest = to.band_stamp[band];
    const int from = std::max(y_begin, band * kCellHeight);
    const int until = std::min(y_end, (band + 1) * kCellHeight);
    for (int y = from; y < until; ++y) newest = std::max(newest, to.row_stamp[y]);
    to.band_stamp[band] = newest;
  }
}

#if LEXIDECK_CONSOLE_X86
LEXIDECK_CONSOLE_AVX2 void keep_last_spans_avx2(std::span<const std::uint32_t> last,
                                                std::span<const std::uint8_t> colours,
                                                int x_begin, int x_end, int y_begin,
                                                const SpanFields& to) {
  keep_last_spans_from(last, colours, x_begin, x_end, y_begin, to);
}
LEXIDECK_CONSOLE_AVX512 void keep_last_spans_avx512(std::span<const std::uint32_t> last,
                                                    std::span<const std::uint8_t> colours,
                                                    int x_begin, int x_end, int y_begin,
                                                    const SpanFields& to) {
  keep_last_spans_from(last, colours, x_begin, x_end, y_begin, to);
}
#endif

void keep_last_spans(std::span<const std::uint32_t> last, std::span<const std::uint8_t> colours,
                     int x_begin, int x_end, int y_begin, const SpanFields& to, VectorPath path) {
#if LEXIDECK_CONSOLE_X86
  switch (std::min(path, vector_path())) {
    case VectorPath::avx512:
      return keep_last_spans_avx512(last, colours, x_begin, x_end, y_begin, to);
    case VectorPath::avx2: return keep_last_spans_avx2(last, colours, x_begin, x_end, y_begin, to);
    case VectorPath::sse2:
    case VectorPath::portable: break;
  }
#else
  (void)path;
#endif
  keep_last_spans_from(last, colours, x_begin, x_end, y_begin, to);
}

}  // namespace

Screen::Screen()
    : pixels_(std::size_t(kScreenWidth) * kScreenHeight),
      cells_(std::size_t(kColumns) * kTextRows, TextCell{}) {}

std::optional<CellGlyph> Screen::recover_cell(int row, int column) const {
  apply_scan_lines();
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
    kept_x_begin_ = kScreenWidth;
    kept_x_end_ = -1;
  }
}

void Screen::fill_pixel_rows(int y_begin, int y_end, std::uint8_t colour) {
  apply_scan_lines();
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
  keep_aside(y_begin, y_end, 0, kScreenWidth - 1);
  stamp_pixel_rows(y_begin, y_end);
}

void Screen::set_pixel(int x, int y, std::uint8_t colour) {
  apply_scan_lines();
  assert(0 <= x && x < kScreenWidth && pixel_rows_in_range(y, y + 1));
  apply_deferred_rows(y, y + 1);
  pixels_[index(x, y)] = colour;
  row_written_[std::size_t(y)] = true;
  stamp_pixel_rows(y, y + 1);
}

std::span<std::uint64_t> Screen::keep_scan_lines(std::span<const std::uint8_t> colours,
                                                 int x_begin, int x_end) {
  assert(0 <= x_begin && x_begin <= x_end && x_end < kScreenWidth);
  assert(colours.size() <= kScanLinesAtOnce);
  // Lines of another extent, or more than there is room for, come after those kept.
  if (scan_lines_ != 0 && (x_begin != scan_x_begin_ || x_end != scan_x_end_ ||
                           scan_lines_ + colours.size() > kScanLinesKept)) {
    apply_scan_lines_now();
  }
  if (!scan_words_) {
    // Not cleared: a line's word and colour are written before anything reads them.
    scan_words_.reset(new std::uint64_t[kScanLinesKept]);
    scan_colours_.reset(new std::uint8_t[kScanLinesKept]);
  }
  scan_x_begin_ = x_begin;
  scan_x_end_ = x_end;
  std::copy(colours.begin(), colours.end(), scan_colours_.get() + scan_lines_);
  const std::span<std::uint64_t> words(scan_words_.get() + scan_lines_, colours.size());
  scan_lines_ += colours.size();
  return words;
}

void Screen::apply_scan_lines_now() const {
  const std::size_t count = scan_lines_;
  scan_lines_ = 0;
  const int x_begin = scan_x_begin_;
  const int x_end = scan_x_end_;
  constexpr int y_begin = kLineTopRow;
  constexpr int y_end = kLineBottomRow + 1;
  std::array<std::uint32_t, kLineRowCount> last;
  last_line_of_each_row(std::span<const std::uint64_t>(scan_words_.get(), count), last,
                        vector_path_);
  // An earlier span that sticks out of these still shows there. It is applied before the
  // first of them on its row; applied on a row none of them reaches, it shows the same. While
  // every span kept aside lies within these (a scan draws only lines of one extent), no row
  // needs looking at.
  if (kept_x_begin_ < x_begin || kept_x_end_ > x_end) {
    for (int y = std::max(y_begin, deferred_begin_); y < std::min(y_end, deferred_end_); ++y) {
      if (sticks_out(std::size_t(y), x_begin, x_end)) apply_deferred_rows_now(y, y + 1);
    }
  }
  const std::uint64_t before = generation_;
  keep_last_spans(last, std::span<const std::uint8_t>(scan_colours_.get(), count), x_begin, x_end, y_begin,
                  SpanFields{span_x_begin_.data(), span_x_end_.data(), span_colour_.data(),
                             span_pending_.data(), pixel_row_stamp_.data(),
                             graphics_row_stamp_.data(), before},
                  vector_path_);
  generation_ = before + count;
  keep_aside(y_begin, y_end, x_begin, x_end);
}

void Screen::draw_glyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
  apply_scan_lines();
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
  apply_scan_lines();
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
  apply_scan_lines();
  assert(text_rows_in_range(first_row, last_row));
  std::fill(cells_.begin() + (first_row - 1) * kColumns, cells_.begin() + last_row * kColumns,
            blank);
  stamp_text_rows(first_row, last_row);
}

void Screen::put_cell(int row, int column, TextCell value) {
  apply_scan_lines();
  assert(text_rows_in_range(row, row) && column_in_range(column));
  cells_[std::size_t(row - 1) * kColumns + std::size_t(column - 1)] = value;
  stamp_text_rows(row, row);
}

void Screen::scroll_text_rows(int first_row, int last_row, TextCell blank) {
  apply_scan_lines();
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
  apply_scan_lines();
  stamp_pixel_rows(0, kScreenHeight);
  stamp_text_rows(1, kTextRows);
}

}  // namespace lexideck::console
