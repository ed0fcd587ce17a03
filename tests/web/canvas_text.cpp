// Reads the text off a picture of the page's canvas, for the browser test: the RGBA bytes of
// the 640x480 canvas in, one line of UTF-8 per text row out.
//
//   web_canvas_text graphics|text FILE
//
// A graphics screen gives 30 rows, each cell read by the console's own `recover_cell`; a text
// screen gives the 25 rows of the 640x400 picture in the middle of the canvas, each cell's
// foreground pixels handed to the same function. A cell that is no one glyph shows as U+FFFD; a
// text cell of one colour other than black as a full block (a blank on that colour looks the same).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "charset/cp437.hpp"
#include "console/palette.hpp"
#include "console/screen.hpp"

namespace {

using namespace lexideck;
using console::kCellHeight;
using console::kCellWidth;
using console::kColumns;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTextTop = 40;
constexpr char32_t kUnknown = 0xFFFD;

// The colour numbers of the canvas's pixels; -1 for a colour not of the palette.
std::vector<int> colour_numbers(const std::vector<std::uint8_t>& rgba) {
  std::vector<int> colours(rgba.size() / 4, -1);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (int c = 0; c < console::kColourCount; ++c) {
      const console::Rgb rgb = console::palette_colour(c);
      if (rgba[4 * i] == rgb.red && rgba[4 * i + 1] == rgb.green && rgba[4 * i + 2] == rgb.blue) {
        colours[i] = c;
        break;
      }
    }
  }
  return colours;
}

int at(const std::vector<int>& colours, int x, int y) {
  return colours[std::size_t(y) * kWidth + std::size_t(x)];
}

char32_t graphics_cell(const console::Screen& screen, int row, int column) {
  const auto glyph = screen.recover_cell(row, column);
  return glyph ? charset::cp437_to_unicode(glyph->character) : kUnknown;
}

// The cell whose top left pixel is (x0, y0) with `foreground` as its glyph's colour, or nothing.
std::optional<std::uint8_t> text_cell_as(const std::vector<int>& colours, int x0, int y0,
                                         int foreground) {
  console::Screen scratch;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      if (at(colours, x0 + x, y0 + y) == foreground) scratch.set_pixel(x, y, std::uint8_t(foreground));
    }
  }
  const auto glyph = scratch.recover_cell(1, 1);
  if (!glyph) return std::nullopt;
  return glyph->character;
}

// A text-mode cell has a foreground and a background. Where both readings give a glyph (a half
// block and its other half) the background is taken to be black, else the one of the eight
// colours a background can have.
char32_t text_cell(const std::vector<int>& colours, int row, int column) {
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = kTextTop + (row - 1) * kCellHeight;
  std::set<int> present;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) present.insert(at(colours, x0 + x, y0 + y));
  }
  if (present.count(-1) != 0 || present.size() > 2) return kUnknown;
  if (present.size() == 1) return *present.begin() == 0 ? U' ' : charset::cp437_to_unicode(219);
  const int a = *present.begin();
  const int b = *present.rbegin();
  const bool a_is_background = a == 0 || (a < 8 && b >= 8);
  const int first = a_is_background ? b : a;
  const int second = a_is_background ? a : b;
  for (const int foreground : {first, second}) {
    if (const auto code = text_cell_as(colours, x0, y0, foreground)) {
      return charset::cp437_to_unicode(*code);
    }
  }
  return kUnknown;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::string_view(argv[1]) != "graphics" && std::string_view(argv[1]) != "text")) {
    std::cerr << "usage: web_canvas_text graphics|text FILE\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const std::vector<std::uint8_t> rgba((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  if (rgba.size() != std::size_t(kWidth) * kHeight * 4) {
    std::cerr << "web_canvas_text: " << argv[2] << " holds " << rgba.size()
              << " bytes, not the 640x480 RGBA of the canvas\n";
    return 2;
  }
  const std::vector<int> colours = colour_numbers(rgba);
  const bool graphics = std::string_view(argv[1]) == "graphics";

  console::Screen screen;
  if (graphics) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        // A colour not of the palette cannot be part of a glyph: 16 matches nothing.
        const int c = at(colours, x, y);
        screen.set_pixel(x, y, std::uint8_t(c < 0 ? 16 : c));
      }
    }
  }
  const int rows = graphics ? console::kGraphicsRows : console::kTextRows;
  for (int row = 1; row <= rows; ++row) {
    std::string line;
    for (int column = 1; column <= kColumns; ++column) {
      charset::append_utf8(line, graphics ? graphics_cell(screen, row, column)
                                          : text_cell(colours, row, column));
    }
    std::cout << line << '\n';
  }
  return 0;
}
