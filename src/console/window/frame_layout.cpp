// Whole-number scaling and letterboxing of the console's picture.
#include "console/window/frame_layout.hpp"

#include <algorithm>

namespace lexideck::console::window {

int largest_scale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

Rect frame_rect(int window_width, int window_height, int source_width, int source_height) {
  window_width = std::max(window_width, 1);
  window_height = std::max(window_height, 1);
  const int scale = std::min(window_width / kScreenWidth, window_height / kScreenHeight);
  Rect rect;
  if (scale >= 1) {
    rect.width = source_width * scale;
    rect.height = source_height * scale;
  } else {
    // Too small for scale 1: the 640x480 area shrunk by the tighter of the two ratios; 64-bit
    // because the products of two window sizes can pass the range of int.
    const bool width_limits = static_cast<long long>(window_width) * kScreenHeight <=
                              static_cast<long long>(window_height) * kScreenWidth;
    const long long numerator = width_limits ? window_width : window_height;
    const long long denominator = width_limits ? kScreenWidth : kScreenHeight;
    rect.width = std::max(1, static_cast<int>(source_width * numerator / denominator));
    rect.height = std::max(1, static_cast<int>(source_height * numerator / denominator));
  }
  rect.x = (window_width - rect.width) / 2;
  rect.y = (window_height - rect.height) / 2;
  return rect;
}

}  // namespace lexideck::console::window
