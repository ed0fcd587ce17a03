// The canvas picture, kept up to date from the console's change stamps.
#include "console/web/canvas_frame.hpp"

#include <algorithm>

#include "console/palette.hpp"
#include "console/render.hpp"
#include "console/screen.hpp"

namespace lexideck::console::web {
namespace {

// A refresh compares row stamps with the screen stamp saved by the one before, redraws the rows
// with newer stamps as opaque RGBA and lists them as merged ranges. Drawing goes through put_row,
// which also records the row, so picture and list stay in step. Rows must be drawn top to bottom,
// since merging looks only at the last range.
constexpr std::size_t kBytesPerPixel = 4;
constexpr std::size_t kRowBytes = std::size_t(kCanvasWidth) * kBytesPerPixel;

}  // namespace

CanvasFrame::CanvasFrame() : rgba_(kRowBytes * kCanvasHeight, 0) {
  // Opaque from the start, so the picture is black rather than transparent before the first
  // refresh.
  for (std::size_t i = 3; i < rgba_.size(); i += kBytesPerPixel) rgba_[i] = 0xFF;
}

void CanvasFrame::mark(int y) {
  // Rows 5, 6 and 8 become {5, 6} and {8, 8}.
  if (!changed_.empty() && changed_.back().last + 1 == y) {
    changed_.back().last = y;
  } else {
    changed_.push_back({y, y});
  }
}

void CanvasFrame::put_row(int canvas_y, std::span<const std::uint8_t> colours) {
  std::uint8_t* out = rgba_.data() + std::size_t(canvas_y) * kRowBytes;
  for (const std::uint8_t colour : colours) {
    const Rgb rgb = palette_colour(colour);
    out[0] = rgb.red;
    out[1] = rgb.green;
    out[2] = rgb.blue;
    out[3] = 0xFF;
    out += kBytesPerPixel;
  }
  mark(canvas_y);
}

void CanvasFrame::fill_rows(int first, int last) {
  const std::vector<std::uint8_t> black(kCanvasWidth, 0);
  for (int y = first; y <= last; ++y) put_row(y, black);
}

bool CanvasFrame::refresh(const Console& console) {
  const Screen& screen = console.screen();
  const Mode mode = console.mode();
  // Cleared before the early return, so a false result leaves no old ranges behind.
  changed_.clear();
  // After a mode change the canvas still holds the other mode's picture, so even rows with old
  // stamps are redrawn.
  const bool all = !valid_ || mode != shown_mode_;
  if (!all && screen.generation() == shown_generation_) return false;

  if (mode == Mode::graphics) {
    for (int y = 0; y < kScreenHeight; ++y) {
      if (all || screen.pixel_row_generation(y) > shown_generation_) put_row(y, screen.pixel_row(y));
    }
  } else {
    // Text rows are drawn with the font; only rows whose cells changed are taken from it.
    const Raster raster = render_colours(console);
    const std::span<const std::uint8_t> colours(raster.colours);
    if (all) fill_rows(0, kTextTop - 1);
    for (int row = 1; row <= kTextRows; ++row) {
      if (!all && screen.text_row_generation(row) <= shown_generation_) continue;
      for (int line = 0; line < kCellHeight; ++line) {
        const int y = (row - 1) * kCellHeight + line;
        put_row(kTextTop + y, colours.subspan(std::size_t(y) * kCanvasWidth, kCanvasWidth));
      }
    }
    if (all) fill_rows(kTextTop + raster.height, kCanvasHeight - 1);
  }
  shown_mode_ = mode;
  shown_generation_ = screen.generation();
  valid_ = true;
  return !changed_.empty();
}

}  // namespace lexideck::console::web
