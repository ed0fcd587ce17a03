// `lexideck_icons DIR N...`: writes the program's icon as DIR/hicolor/NxN/apps/lexideck.png for
// each size N (16 and up). Run at build time; the packaging installs what it writes.
#include <png.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "console/icon.hpp"

namespace {

// Checks, renders and writes one size at a time, so icons written before a bad argument or a
// failed write stay on disk. A failure is reported on standard error and ends the run, with status
// 2 for a wrong command line and 1 when a directory or file cannot be written.
bool write_png(const lexideck::console::Icon& icon, const std::filesystem::path& path) {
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: lexideck_icons DIR N...\n";
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    // The order matters: only one to four digits reach stoi, so it can neither throw nor overflow.
    // "-16" fails on its sign, "15" on its value.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) < lexideck::console::kIconBaseSize) {
      std::cerr << "lexideck_icons: not an icon size: '" << text << "'\n";
      return 2;
    }
    const int size = std::stoi(text);
    // Built from the number, not the argument's text, so "0048" gives 48x48.
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path directory = std::filesystem::path(argv[1]) / "hicolor" / square / "apps";
    std::error_code error;
    // A directory that already exists is no error here.
    std::filesystem::create_directories(directory, error);
    if (error) {
      std::cerr << "lexideck_icons: " << directory.string() << ": " << error.message() << '\n';
      return 1;
    }
    if (!write_png(lexideck::console::render_icon(size), directory / "lexideck.png")) return 1;
  }
  return 0;
}
