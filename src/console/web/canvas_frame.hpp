// The picture the page's canvas shows: the console's screen as RGBA bytes, 640x480, brought up
// to date row by row so that a present hands the page only the pixel rows that changed.
//
// The 640x400 of text mode (and of start mode, the page's own text screen) sits in the middle
// of the 640x480 picture, black above and below, as a PC monitor shows text mode on the same
// tube. Plain C++, so it is tested without a browser.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "console/console.hpp"

namespace lexideck::console::web {

inline constexpr int kCanvasWidth = 640;
inline constexpr int kCanvasHeight = 480;
inline constexpr int kTextTop = (kCanvasHeight - 400) / 2;

class CanvasFrame {
 public:
  // Pixel rows first to last (inclusive) of the canvas.
  struct Rows {
    int first;
    int last;
    friend bool operator==(const Rows&, const Rows&) = default;
  };

  CanvasFrame();

  // Takes what changed in `console` since the last refresh; false when nothing did. The rows
  // that changed are then in `changed()`, in order and merged where they touch.
  bool refresh(const Console& console);
  const std::vector<Rows>& changed() const { return changed_; }

  // The next refresh takes everything (a mode change, a new canvas).
  void invalidate() { valid_ = false; }

  // Row-major RGBA, 4 bytes a pixel, kCanvasWidth pixels a row.
  std::span<const std::uint8_t> rgba() const { return rgba_; }

 private:
  void mark(int y);
  void put_row(int canvas_y, std::span<const std::uint8_t> colours);
  void fill_rows(int first, int last);

  std::vector<std::uint8_t> rgba_;
  std::vector<Rows> changed_;
  Mode shown_mode_ = Mode::start;
  std::uint64_t shown_generation_ = 0;
  bool valid_ = false;
};

}  // namespace lexideck::console::web
