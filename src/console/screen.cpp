// The screen model and glyph recovery.
#include "console/screen.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "console/font.hpp"

namespace lexideck::console {
namespace {

using Bitmap = std::array<std::uint8_t, kCellHeight>;

struct GlyphEntry {
  Bitmap bitmap;
  std::uint8_t code;
};

constexpr std::uint8_t kBlankCode = 32;

// Every glyph by bitmap, for recovery. Where glyphs share a bitmap the lowest code is kept, with
// the blank bitmap given to code 32, which is how a blank cell reads back.
const std::vector<GlyphEntry>& glyphs_by_bitmap() {
  static const std::vector<GlyphEntry> table = [] {
    std::vector<GlyphEntry> entries;
    entries.reserve(256);
    for (int code = 0; code < 256; ++code) {
      GlyphEntry entry{};
      const auto rows = glyph_bitmap(static_cast<std::uint8_t>(code));
      std::copy(rows.begin(), rows.end(), entry.bitmap.begin());
      entry.code = static_cast<std::uint8_t>(code);
      entries.push_back(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const GlyphEntry& a, const GlyphEntry& b) { return a.bitmap < b.bitmap; });
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const GlyphEntry& a, const GlyphEntry& b) {
                                return a.bitmap == b.bitmap;
                              }),
                  entries.end());
    for (GlyphEntry& entry : entries) {
      if (entry.bitmap == Bitmap{}) entry.code = kBlankCode;
    }
    return entries;
  }();
  return table;
}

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
    : pixels_(std::size_t(kScreenWidth) * kScreenHeight, 0),
      cells_(std::size_t(kColumns) * kTextRows, TextCell{}) {}

std::optional<CellGlyph> Screen::recover_cell(int row, int column) const {
  if (row < 1 || row > kGraphicsRows || column < 1 || column > kColumns) return std::nullopt;
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  apply_deferred_rows(y0, y0 + kCellHeight);
  std::uint8_t colour = 0;
  Bitmap bitmap{};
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
  const auto& table = glyphs_by_bitmap();
  const auto it = std::lower_bound(
      table.begin(), table.end(), bitmap,
      [](const GlyphEntry& entry, const Bitmap& wanted) { return entry.bitmap < wanted; });
  if (it == table.end() || it->bitmap != bitmap) return std::nullopt;
  return CellGlyph{it->code, colour};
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
    DeferredSpan& span = deferred_[std::size_t(y)];
    if (!span.pending) continue;
    std::memset(&pixels_[index(span.x_begin, y)], span.colour,
                std::size_t(span.x_end - span.x_begin + 1));
    span.pending = false;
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
  assert(pixel_rows_in_range(y_begin, y_end));
  // The rows are overwritten whole: spans kept aside for them are dropped unseen.
  for (int y = std::max(y_begin, deferred_begin_); y < std::min(y_end, deferred_end_); ++y) {
    deferred_[std::size_t(y)].pending = false;
  }
  std::fill(pixels_.begin() + std::ptrdiff_t(index(0, y_begin)),
            pixels_.begin() + std::ptrdiff_t(index(0, y_end)), colour);
  stamp_pixel_rows(y_begin, y_end);
}

void Screen::set_pixel(int x, int y, std::uint8_t colour) {
  assert(0 <= x && x < kScreenWidth && pixel_rows_in_range(y, y + 1));
  apply_deferred_rows(y, y + 1);
  pixels_[index(x, y)] = colour;
  stamp_pixel_rows(y, y + 1);
}

void Screen::fill_spans(std::span<const std::uint16_t> rows, std::span<const std::uint8_t> colours,
                        int x_begin, int x_end, int y_begin, int y_end) {
  assert(rows.size() == colours.size());
  assert(0 <= x_begin && x_begin <= x_end && x_end < kScreenWidth);
  assert(pixel_rows_in_range(y_begin, y_end));
  assert(std::all_of(rows.begin(), rows.end(),
                     [&](int y) { return y_begin <= y && y < y_end; }));
  if (rows.empty()) return;
  // An earlier span that sticks out of these still shows there. It is applied before the
  // first of them on its row; applied on a row none of them reaches, it shows the same. While
  // every span kept aside lies within these (a scan draws only lines of one extent), no row
  // needs looking at.
  if (kept_x_begin_ < x_begin || kept_x_end_ > x_end) {
    for (int y = std::max(y_begin, deferred_begin_); y < std::min(y_end, deferred_end_); ++y) {
      const DeferredSpan& span = deferred_[std::size_t(y)];
      if (span.pending && (x_begin > span.x_begin || x_end < span.x_end)) {
        apply_deferred_rows_now(y, y + 1);
      }
    }
  }
  const std::uint64_t before = generation_;
  if (rows.size() * 4 < std::size_t(y_end - y_begin)) {
    // Few spans for the band: a store of each, with its stamps, is less than a look at every
    // row of the band.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::size_t y = rows[i];
      deferred_[y] = DeferredSpan{std::uint16_t(x_begin), std::uint16_t(x_end), colours[i], true};
      pixel_row_stamp_[y] = before + i + 1;
      graphics_row_stamp_[y / kCellHeight] = before + i + 1;
    }
    generation_ = before + rows.size();
    keep_aside(y_begin, y_end, x_begin, x_end);
    return;
  }
  // The last span on each row is what the row keeps: find each row's last (a later one
  // overwrites the index), then store that span and its stamp, the generation it takes among
  // as many fill_span calls. A band's stamp is that of its newest row.
  constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::array<std::uint32_t, kScreenHeight> last;
  std::fill(last.begin() + y_begin, last.begin() + y_end, kNone);
  for (std::size_t i = 0; i < rows.size(); ++i) last[rows[i]] = static_cast<std::uint32_t>(i);
  // Row by row, so a band's newest stamp is gathered in a register and stored once. Without a
  // branch on whether a row was reached (a few rows of a run are not): an unreached row's stores
  // go to a spare place.
  DeferredSpan spare_span;
  std::uint64_t spare_stamp = 0;
  for (int band = y_begin / kCellHeight; band <= (y_end - 1) / kCellHeight; ++band) {
    std::uint64_t newest = 0;
    const int from = std::max(y_begin, band * kCellHeight);
    const int to = std::min(y_end, (band + 1) * kCellHeight);
    for (int y = from; y < to; ++y) {
      const std::uint32_t i = last[std::size_t(y)];
      const bool reached = i != kNone;
      const std::uint32_t at = reached ? i : 0;
      DeferredSpan& span = *(reached ? &deferred_[std::size_t(y)] : &spare_span);
      span = DeferredSpan{std::uint16_t(x_begin), std::uint16_t(x_end), colours[at], true};
      const std::uint64_t stamp = reached ? before + at + 1 : 0;
      *(reached ? &pixel_row_stamp_[std::size_t(y)] : &spare_stamp) = stamp;
      newest = std::max(newest, stamp);
    }
    std::uint64_t& band_stamp = graphics_row_stamp_[std::size_t(band)];
    band_stamp = std::max(band_stamp, newest);
  }
  generation_ = before + rows.size();
  keep_aside(y_begin, y_end, x_begin, x_end);
}

void Screen::draw_glyph(int row, int column, std::uint8_t code, std::uint8_t colour) {
  assert(1 <= row && row <= kGraphicsRows && column_in_range(column));
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  apply_deferred_rows(y0, y0 + kCellHeight);
  blit_glyph(code, colour, 0, &pixels_[index(x0, y0)], kScreenWidth);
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

void Screen::touch_all() {
  stamp_pixel_rows(0, kScreenHeight);
  stamp_text_rows(1, kTextRows);
}

}  // namespace lexideck::console
