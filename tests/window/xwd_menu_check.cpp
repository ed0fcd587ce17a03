// `window_xwd_menu_check DUMP [exit]`: checks an xwd dump of the Lexideck window at scale 1.
// Without `exit`, for what the program draws first: the frame line under the title (pixel row
// 50, pixels 1 to 639 blue) and the glyphs of "Lexideck ver.1.0" in light grey from row 1,
// column 16. With `exit`, for the farewell picture the window keeps after the program ends: the
// 640x400 text screen between black bars, the blue shade on row 1 and "Lexi deck - 1" in yellow
// on red at row 4, column 33. With `cursor ROW`, for the text cursor the held text screen shows
// (at one moment of its blink): the underline on pixel lines 13 and 14 of row ROW, column 1, in
// light grey. Exit status 0 when all is there pixel for pixel, 1 (saying what differs) when not, 2
// when the dump cannot be read.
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
constexpr std::string_view kExitName = "Lexi deck - 1";
constexpr int kTextTop = 40;  // text mode's 400 rows in the middle of 480

bool is(const RgbImage& image, int x, int y, Rgb colour) {
  const std::uint8_t* p = image.at(x, y);
  return p[0] == colour.red && p[1] == colour.green && p[2] == colour.blue;
}

// Pixels of `text` at a text row and column (from 1) that are not its glyphs in `ink` on
// `paper`; `top` is the pixel row of text row 1.
int wrong_glyph_pixels(const RgbImage& image, std::string_view text, int row, int column, int ink,
                       int paper, int top) {
  int wrong = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto bitmap = lexideck::console::glyph_bitmap(static_cast<std::uint8_t>(text[i]));
    const int left = (column - 1 + int(i)) * 8;
    for (int dy = 0; dy < 16; ++dy) {
      for (int dx = 0; dx < 8; ++dx) {
        const bool on = (bitmap[std::size_t(dy)] & (0x80u >> dx)) != 0;
        const int y = top + (row - 1) * 16 + dy;
        if (!is(image, left + dx, y, palette_colour(on ? ink : paper))) ++wrong;
      }
    }
  }
  return wrong;
}

int check_menu(const RgbImage& image) {
  int line = 0;
  for (int x = 0; x < 640; ++x) {
    if (!is(image, x, kFrameLineY, palette_colour(x == 0 ? 0 : 1))) ++line;
  }
  if (line > 0) std::cout << line << " pixels of the frame line are not as drawn\n";
  const int title = wrong_glyph_pixels(image, kTitle, 1, kTitleColumn, 7, 0, 0);
  if (title > 0) std::cout << title << " pixels of the title are not as drawn\n";
  return line + title;
}

int check_exit_picture(const RgbImage& image) {
  int bars = 0;
  for (int y = 0; y < 480; ++y) {
    if (y >= kTextTop && y < kTextTop + 400) continue;
    for (int x = 0; x < 640; ++x) bars += is(image, x, y, palette_colour(0)) ? 0 : 1;
  }
  if (bars > 0) std::cout << bars << " pixels of the black bars are not black\n";
  const int shade = wrong_glyph_pixels(image, std::string(80, '\xB2'), 1, 1, 1, 0, kTextTop);
  if (shade > 0) std::cout << shade << " pixels of the shade on row 1 are not as drawn\n";
  const int name = wrong_glyph_pixels(image, kExitName, 4, 33, 14, 4, kTextTop);
  if (name > 0) std::cout << name << " pixels of \"" << kExitName << "\" are not as drawn\n";
  return bars + shade + name;
}

int check_cursor(const RgbImage& image, int row) {
  int wrong = 0;
  for (int line = 13; line <= 14; ++line) {
    for (int x = 0; x < 8; ++x) wrong += is(image, x, kTextTop + (row - 1) * 16 + line, palette_colour(7)) ? 0 : 1;
  }
  if (wrong > 0) std::cout << wrong << " pixels of the cursor on row " << row << " are not shown\n";
  return wrong;
}

}  // namespace

int main(int argc, char** argv) {
  const bool exit_picture = argc == 3 && std::string_view(argv[2]) == "exit";
  const bool cursor = argc == 4 && std::string_view(argv[2]) == "cursor";
  if (argc != 2 && !exit_picture && !cursor) {
    std::cerr << "usage: window_xwd_menu_check DUMP [exit | cursor ROW]\n";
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
  if (cursor) return check_cursor(image, std::stoi(argv[3])) == 0 ? 0 : 1;
  return (exit_picture ? check_exit_picture(image) : check_menu(image)) == 0 ? 0 : 1;
}
