// `window_xwd_menu_check DUMP`: checks an xwd dump of the Lexideck window at scale 1 for what the
// program draws first: the frame line under the title (pixel row 50, pixels 1 to 639 blue) and
// the glyphs of "Lexideck ver.1.0" in light grey from row 1, column 16. Exit status 0 when both
// are there pixel for pixel, 1 (saying what differs) when not, 2 when the dump cannot be read.
#include <iostream>
#include <string>
#include <string_view>

#include "console/font.hpp"
#include "console/palette.hpp"
#include "xwd_image.hpp"

namespace {

using lexideck::console::palette_colour;
using lexideck::console::Rgb;
using lexideck::console::window::RgbImage;

constexpr std::string_view kTitle = "Lexideck ver.1.0";
constexpr int kTitleColumn = 16;
constexpr int kFrameLineY = 50;

bool is(const RgbImage& image, int x, int y, Rgb colour) {
  const std::uint8_t* p = image.at(x, y);
  return p[0] == colour.red && p[1] == colour.green && p[2] == colour.blue;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: window_xwd_menu_check DUMP\n";
    return 2;
  }
  RgbImage image;
  std::string error;
  if (!lexideck::console::window::read_xwd(argv[1], image, error)) {
    std::cerr << error << '\n';
    return 2;
  }
  if (image.width != 640 || image.height != 480) {
    std::cout << "the window is " << image.width << "x" << image.height << ", not 640x480\n";
    return 1;
  }
  int wrong = 0;
  for (int x = 0; x < 640; ++x) {
    if (!is(image, x, kFrameLineY, palette_colour(x == 0 ? 0 : 1))) ++wrong;
  }
  if (wrong > 0) std::cout << wrong << " pixels of the frame line are not as drawn\n";
  int wrong_title = 0;
  for (std::size_t i = 0; i < kTitle.size(); ++i) {
    const auto bitmap = lexideck::console::glyph_bitmap(static_cast<std::uint8_t>(kTitle[i]));
    const int left = (kTitleColumn - 1 + int(i)) * 8;
    for (int dy = 0; dy < 16; ++dy) {
      for (int dx = 0; dx < 8; ++dx) {
        const bool ink = (bitmap[std::size_t(dy)] & (0x80u >> dx)) != 0;
        if (!is(image, left + dx, dy, palette_colour(ink ? 7 : 0))) ++wrong_title;
      }
    }
  }
  if (wrong_title > 0) std::cout << wrong_title << " pixels of the title are not as drawn\n";
  return wrong + wrong_title == 0 ? 0 : 1;
}
