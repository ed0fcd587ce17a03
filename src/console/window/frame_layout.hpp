// Where the console's picture goes in the window: the whole-number scale that fits a desktop,
// and the letterboxed rectangle a frame takes in a window of any size.
#pragma once

#include "console/geometry.hpp"

namespace lexideck::console::window {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The window's picture area is always the graphics screen, kScreenWidth x kScreenHeight; the
// 640x400 of text mode sits in its middle, as a PC monitor shows text mode on the same tube.

// The largest whole number by which 640x480 fits into `width` x `height`; at least 1, so a
// desktop smaller than the screen still gets a window (the window manager may then shrink it).
int largest_scale(int width, int height);

// The rectangle, inside a window of `window_width` x `window_height`, that shows a source of
// `source_width` x `source_height` pixels: the largest whole-number scale at which the full
// 640x480 picture area fits, centred, the rest black. When not even scale 1 fits, the picture
// area is shrunk to fit, keeping its shape (then pixels cannot stay sharp, but nothing is cut).
Rect frame_rect(int window_width, int window_height, int source_width, int source_height);

}  // namespace lexideck::console::window
