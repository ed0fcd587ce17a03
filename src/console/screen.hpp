// The screen model: the 640x480 surface of colour numbers that graphics mode draws on, the 80x25
// cells of text mode, and change stamps so a display can redraw only what changed.
//
// The model is the one record of what is on the screen. The console writes it; displays and
// tests read it, and recover the text of a graphics cell from its pixels with `recover_cell`.
//
// A span of one pixel row (a horizontal line) is kept aside until something reads or draws
// over that row: a dictionary scan draws a line per entry, most of them hidden under later
// lines before any display looks, so a line costs a store instead of 640 pixel writes. A
// later span on the row that covers it replaces it unseen; every reader and every other
// writer applies it first, so what can be read is always what plain drawing gives.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "console/font.hpp"
#include "console/geometry.hpp"

namespace lexideck::console {

// One cell of text mode. Foreground 0 to 31 (16 and up blink), background 0 to 7.
struct TextCell {
  std::uint8_t character = 32;
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blinks() const { return (foreground & 16) != 0; }
  friend bool operator==(const TextCell&, const TextCell&) = default;
};

// What a graphics cell shows when its pixels are exactly one glyph in one colour on black.
struct CellGlyph {
  std::uint8_t character;
  std::uint8_t colour;  // 0 for a blank cell
  friend bool operator==(const CellGlyph&, const CellGlyph&) = default;
};

// Memory from calloc, taken as it comes (value-initialized elements are left as calloc's zero):
// a block the size of the screen comes as the system's zeroed pages, which cost nothing until
// written (the first write of a page costs about as much as drawing a row of glyphs).
template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  explicit ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t count) {
    void* memory = std::calloc(count, sizeof(T));
    if (memory == nullptr) throw std::bad_alloc();
    return static_cast<T*>(memory);
  }
  void deallocate(T* memory, std::size_t) { std::free(memory); }
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Arguments>
  void construct(U* at, Arguments&&... arguments) {
    ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

class Screen {
 public:
  Screen();

  // --- Reading (displays and tests) ---

  std::uint8_t pixel(int x, int y) const {
    assert(0 <= x && x < kScreenWidth && 0 <= y && y < kScreenHeight);
    apply_deferred_rows(y, y + 1);
    return pixels_[index(x, y)];
  }
  // Row-major, kScreenWidth pixels per row.
  std::span<const std::uint8_t> pixels() const {
    apply_deferred_rows(0, kScreenHeight);
    return pixels_;
  }
  std::span<const std::uint8_t> pixel_row(int y) const {
    apply_deferred_rows(y, y + 1);
    return std::span<const std::uint8_t>(pixels_).subspan(std::size_t(y) * kScreenWidth,
                                                          kScreenWidth);
  }

  // Text-mode cell; row 1 to 25, column 1 to 80.
  const TextCell& cell(int row, int column) const {
    assert(1 <= row && row <= kTextRows && 1 <= column && column <= kColumns);
    return cells_[std::size_t(row - 1) * kColumns + std::size_t(column - 1)];
  }

  // The character and colour a graphics cell (row 1 to 30, column 1 to 80) shows, or nothing
  // when its pixels are not one glyph of the font in one colour on black (a line crosses it,
  // say). The blank bitmap (codes 0, 32 and 255 in page 437) comes back as 32. Where a page's
  // font gives several codes one glyph (a Latin and a Cyrillic A), the code the cell was drawn
  // with decides among them. Out-of-range cells give nothing.
  std::optional<CellGlyph> recover_cell(int row, int column) const;

  // The font glyphs are drawn and recovered with: page 437's until the set names another.
  const Font& font() const { return *font_; }

  // Change stamps. Every change takes the next generation number and stamps what it touched; a
  // display remembers the generation it last showed and redraws what carries a later stamp.
  std::uint64_t generation() const { return generation_; }
  std::uint64_t pixel_row_generation(int y) const { return pixel_row_stamp_[std::size_t(y)]; }
  // The band of 16 pixel rows under graphics text row 1 to 30.
  std::uint64_t graphics_row_generation(int row) const {
    return graphics_row_stamp_[std::size_t(row - 1)];
  }
  std::uint64_t text_row_generation(int row) const {
    return text_row_stamp_[std::size_t(row - 1)];
  }

  // --- Writing (the console only; positions are the console's to check, asserted in debug builds) ---

  void fill_pixels(std::uint8_t colour);
  // Pixel rows y_begin to y_end - 1.
  void fill_pixel_rows(int y_begin, int y_end, std::uint8_t colour);
  void set_pixel(int x, int y, std::uint8_t colour);
  // Pixels x_begin to x_end (inclusive) of row y; kept aside until the row is read or drawn
  // over some other way. Inline: a dictionary scan draws one per entry.
  void fill_span(int y, int x_begin, int x_end, std::uint8_t colour) {
    assert(0 <= x_begin && x_begin <= x_end && x_end < kScreenWidth && 0 <= y && y < kScreenHeight);
    // An earlier span that sticks out of this one still shows there.
    if (sticks_out(std::size_t(y), x_begin, x_end)) apply_deferred_rows_now(y, y + 1);
    set_span(std::size_t(y), x_begin, x_end, colour);
    keep_aside(y, y + 1);
    ++generation_;
    pixel_row_stamp_[std::size_t(y)] = generation_;
    graphics_row_stamp_[std::size_t(y / kCellHeight)] = generation_;
  }
  // The last of a run of `lines` spans of pixels x_begin to x_end on each row they fall on:
  // what fill_span of each line of the run in turn leaves, with the same stamps. One entry per
  // row, in any order; `line` is the index in the run of the row's last line.
  struct RunSpan {
    std::uint16_t y;
    std::uint8_t colour;
    std::uint32_t line;
  };
  void fill_run_spans(std::span<const RunSpan> spans, int x_begin, int x_end, std::uint64_t lines);
  // Replaces a whole cell: glyph pixels in `colour`, every other pixel colour 0.
  void draw_glyph(int row, int column, std::uint8_t code, std::uint8_t colour);
  // Moves graphics text rows first_row + 1 to last_row up by one; last_row becomes colour 0.
  void scroll_graphics_rows(int first_row, int last_row);

  void fill_cells(int first_row, int last_row, TextCell blank);
  void put_cell(int row, int column, TextCell value);
  // Moves text rows first_row + 1 to last_row up by one; last_row is filled with `blank`.
  void scroll_text_rows(int first_row, int last_row, TextCell blank);

  // Stamps everything without changing it (a mode change shows the same data anew).
  void touch_all();

  // Draws and recovers glyphs with `font` from now on (stamps everything: text mode's cells
  // look different in it).
  void set_font(const Font& font);

 private:
  static std::size_t index(int x, int y) { return std::size_t(y) * kScreenWidth + std::size_t(x); }
  void stamp_pixel_rows(int y_begin, int y_end);
  void stamp_text_rows(int first_row, int last_row);
  // Writes the spans kept aside on pixel rows y_begin to y_end - 1 into the pixels.
  void apply_deferred_rows(int y_begin, int y_end) const {
    if (y_begin < deferred_end_ && deferred_begin_ < y_end) apply_deferred_rows_now(y_begin, y_end);
  }
  void apply_deferred_rows_now(int y_begin, int y_end) const;
  // Widens the rows that spans kept aside may occupy.
  void keep_aside(int y_begin, int y_end) {
    deferred_begin_ = std::min(deferred_begin_, y_begin);
    deferred_end_ = std::max(deferred_end_, y_end);
  }

  bool sticks_out(std::size_t y, int x_begin, int x_end) const {
    return span_pending_[y] != 0 && (x_begin > span_x_begin_[y] || x_end < span_x_end_[y]);
  }
  void set_span(std::size_t y, int x_begin, int x_end, std::uint8_t colour) {
    span_x_begin_[y] = std::uint16_t(x_begin);
    span_x_end_[y] = std::uint16_t(x_end);
    span_colour_[y] = colour;
    span_pending_[y] = 1;
  }

  // Reading applies the deferred spans, so the pixels are the cache a const reader fills.
  mutable std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> pixels_;
  // Whether a pixel row has been written since the screen was made; until then it is calloc's
  // zeros, and a fill in colour 0 leaves it as it is.
  mutable std::array<bool, kScreenHeight> row_written_{};
  // The span kept aside on each pixel row, when pending: pixels x_begin to x_end (inclusive) in
  // colour. By field, so a run of scan lines stores each in loops over many rows at a time.
  mutable std::array<std::uint16_t, kScreenHeight> span_x_begin_{};
  mutable std::array<std::uint16_t, kScreenHeight> span_x_end_{};
  mutable std::array<std::uint8_t, kScreenHeight> span_colour_{};
  mutable std::array<std::uint8_t, kScreenHeight> span_pending_{};
  // The pixel rows that may hold a deferred span: deferred_begin_ to deferred_end_ - 1 (none
  // when the first is not below the second).
  mutable int deferred_begin_ = kScreenHeight;
  mutable int deferred_end_ = 0;
  std::vector<TextCell> cells_;
  const Font* font_ = &Font::pc();
  // The code each graphics cell was last drawn with, which decides between codes that share a
  // glyph; the pixels alone say which glyph a cell shows.
  std::array<std::uint8_t, std::size_t(kGraphicsRows) * kColumns> drawn_codes_{};
  std::uint64_t generation_ = 0;
  std::array<std::uint64_t, kScreenHeight> pixel_row_stamp_{};
  std::array<std::uint64_t, kGraphicsRows> graphics_row_stamp_{};
  std::array<std::uint64_t, kTextRows> text_row_stamp_{};
};

}  // namespace lexideck::console
