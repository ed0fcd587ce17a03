// Reading the X window dumps that `xwd` writes, as RGB, for the tests that look at a real window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lexideck::console::window {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel

  const std::uint8_t* at(int x, int y) const {
    return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
  }
};

// Reads a TrueColor or DirectColor ZPixmap dump (what xwd writes for a 24- or 32-bit screen).
// False, with `error` filled, for anything else.
bool read_xwd(const std::string& path, RgbImage& image, std::string& error);

}  // namespace lexideck::console::window
