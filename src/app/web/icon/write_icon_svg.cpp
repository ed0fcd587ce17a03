// Writes the program's icon (console/icon.hpp) as SVG for the web page: its favicon and the
// icon of its web app manifest. Built for node by the web build and run there at build time.
//
//   write_icon_svg OUTPUT.svg
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "console/icon.hpp"
#include "console/palette.hpp"

int main(int argc, char** argv) {
  using namespace lexideck::console;
  if (argc != 2) {
    std::cerr << "usage: write_icon_svg OUTPUT.svg\n";
    return 2;
  }
  const auto colours = icon_colours();
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" "
                    "shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < kIconBaseSize; ++y) {
    for (int x = 0; x < kIconBaseSize; ++x) {
      const Rgb rgb = palette_colour(colours[std::size_t(y * kIconBaseSize + x)]);
      char rect[96];
      std::snprintf(rect, sizeof rect,
                    "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n",
                    x, y, rgb.red, rgb.green, rgb.blue);
      svg += rect;
    }
  }
  svg += "</svg>\n";
  std::ofstream out(argv[1], std::ios::binary);
  out << svg;
  out.close();
  if (!out) {
    std::cerr << "write_icon_svg: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
