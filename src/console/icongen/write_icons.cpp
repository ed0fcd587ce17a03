// `lexideck_icons DIR SIZE...`: writes the program's icon into the icon theme under DIR: for each
// SIZE N (16 and up) DIR/hicolor/NxN/apps/lexideck.png, and for the SIZE `scalable`
// DIR/hicolor/scalable/apps/lexideck.svg, the same picture as one square a pixel. Run at build
// time; the packaging installs what it writes.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "console/icon.hpp"
#include "console/palette.hpp"

namespace {

using lexideck::console::Icon;
using lexideck::console::kIconBaseSize;
using lexideck::console::palette_colour;
using lexideck::console::Rgb;

// The frame line's dark blue, a single pixel high on black, is lost at 16 pixels; there it is
// drawn in the palette's light blue, as bright as the letter is yellow.
constexpr int kLineColour = 1;
constexpr int kSmallLineColour = 9;

Icon theme_icon(int size) {
  Icon icon = lexideck::console::render_icon(size);
  if (size / kIconBaseSize > 1) return icon;
  const Rgb line = palette_colour(kLineColour);
  const Rgb light = palette_colour(kSmallLineColour);
  for (std::size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
    if (Rgb{icon.rgba[i], icon.rgba[i + 1], icon.rgba[i + 2]} == line) {
      icon.rgba[i] = light.red;
      icon.rgba[i + 1] = light.green;
      icon.rgba[i + 2] = light.blue;
    }
  }
  return icon;
}

bool write_png(const Icon& icon, const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.size);
  image.height = static_cast<png_uint_32>(icon.size);
  image.format = PNG_FORMAT_RGBA;
  const bool ok =
      png_image_write_to_file(&image, path.c_str(), 0, icon.rgba.data(), 0, nullptr) != 0;
  if (!ok) std::cerr << "lexideck_icons: " << path.string() << ": " << image.message << '\n';
  png_image_free(&image);
  return ok;
}

std::string hex(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// The picture before scaling as SVG: the black square, then one rectangle for each run of a
// colour along a row, so it scales as sharp as the PNGs.
std::string icon_svg() {
  const auto colours = lexideck::console::icon_colours();
  const int n = kIconBaseSize;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(n) +
                    "\" height=\"" + std::to_string(n) + "\" viewBox=\"0 0 " + std::to_string(n) +
                    " " + std::to_string(n) + "\" shape-rendering=\"crispEdges\">\n";
  svg += "<rect width=\"" + std::to_string(n) + "\" height=\"" + std::to_string(n) +
         "\" fill=\"" + hex(palette_colour(0)) + "\"/>\n";
  for (int y = 0; y < n; ++y) {
    int x = 0;
    while (x < n) {
      const int colour = colours[std::size_t(y * n + x)];
      int end = x + 1;
      while (end < n && colours[std::size_t(y * n + end)] == colour) ++end;
      if (colour != 0) {
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(end - x) + "\" height=\"1\" fill=\"" + hex(palette_colour(colour)) +
               "\"/>\n";
      }
      x = end;
    }
  }
  svg += "</svg>\n";
  return svg;
}

bool make_directory(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) std::cerr << "lexideck_icons: " << directory.string() << ": " << error.message() << '\n';
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: lexideck_icons DIR SIZE... (SIZE: 16 or more, or scalable)\n";
    return 2;
  }
  const std::filesystem::path theme = std::filesystem::path(argv[1]) / "hicolor";
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    if (text == "scalable") {
      const std::filesystem::path directory = theme / "scalable" / "apps";
      if (!make_directory(directory)) return 1;
      std::ofstream out(directory / "lexideck.svg", std::ios::binary);
      out << icon_svg();
      out.close();
      if (!out) {
        std::cerr << "lexideck_icons: " << (directory / "lexideck.svg").string()
                  << ": could not be written\n";
        return 1;
      }
      continue;
    }
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) < kIconBaseSize) {
      std::cerr << "lexideck_icons: not an icon size: '" << text << "'\n";
      return 2;
    }
    const int size = std::stoi(text);
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path directory = theme / square / "apps";
    if (!make_directory(directory)) return 1;
    if (!write_png(theme_icon(size), directory / "lexideck.png")) return 1;
  }
  return 0;
}
