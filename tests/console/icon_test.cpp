// The icon: the console font's "L" over the frame line in the program's palette, the same
// picture at every whole scale, and the PNGs of the icon theme that the build writes.
#include "console/icon.hpp"

#include <png.h>

#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "console/font.hpp"
#include "console/palette.hpp"

namespace lexideck::console {
namespace {

// Reads one pixel from the row-by-row RGBA bytes, four to a pixel: in an icon of size 16, pixel
// (3, 2) starts at byte (2 * 16 + 3) * 4 = 140. Alpha is checked here because the returned Rgb has
// no place for it.
Rgb pixel(const Icon& icon, int x, int y) {
  const std::uint8_t* p = &icon.rgba[(std::size_t(y) * std::size_t(icon.size) + std::size_t(x)) * 4];
  EXPECT_EQ(p[3], 0xFF) << "opaque at " << x << "," << y;
  return Rgb{p[0], p[1], p[2]};
}

TEST(Icon, IsTheFontsLOverTheFrameLine) {
  const auto colours = icon_colours();
  const auto letter = glyph_bitmap('L');
  int letter_pixels = 0;
  int glyph_pixels = 0;
  // Each set bit of a glyph row is one lit pixel, so the sum is what the letter must cover in the
  // icon.
  for (const std::uint8_t row : letter) glyph_pixels += std::popcount(row);
  int lowest_letter_row = -1;
  int line_row = -1;
  for (int y = 0; y < kIconBaseSize; ++y) {
    for (int x = 0; x < kIconBaseSize; ++x) {
      const int colour = colours[std::size_t(y * kIconBaseSize + x)];
      ASSERT_TRUE(colour == 0 || colour == 1 || colour == 14) << x << "," << y;
      if (colour == 14) {
        ++letter_pixels;
        // Rows are visited from top to bottom, so the last assignment leaves the lowest row; a
        // larger y lies further down.
        lowest_letter_row = y;
      }
      if (colour == 1) line_row = y;
    }
  }
  EXPECT_EQ(letter_pixels, glyph_pixels) << "the whole glyph, nothing more";
  EXPECT_GT(line_row, lowest_letter_row) << "the letter stands over the line";
  int line_length = 0;
  for (int x = 0; x < kIconBaseSize; ++x) {
    line_length += colours[std::size_t(line_row * kIconBaseSize + x)] == 1 ? 1 : 0;
  }
  EXPECT_GE(line_length, kIconBaseSize - 2);
}

TEST(Icon, EverySizeIsThePictureAtAWholeScale) {
  struct Case {
    int size, scale, margin;
  };
  // The scale is size / 16 rounded down and the margin half of what is left: 100 gives 6, covers
  // 96 pixels and leaves 2 on each side.
  for (const Case c :
       {Case{16, 1, 0}, Case{20, 1, 2}, Case{48, 3, 0}, Case{256, 16, 0}, Case{100, 6, 2}}) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    const Icon icon = render_icon(c.size);
    ASSERT_EQ(icon.size, c.size);
    ASSERT_EQ(icon.rgba.size(), std::size_t(c.size) * std::size_t(c.size) * 4);
    int wrong = 0;
    for (int y = 0; y < c.size; ++y) {
      for (int x = 0; x < c.size; ++x) {
        const int px = (x - c.margin) / c.scale;
        const int py = (y - c.margin) / c.scale;
        // Division rounds towards zero, so a pixel just left of or above the picture would also
        // land in cell 0; the margin has to be tested by itself. At size 100, x = 1 gives (1 - 2)
        // / 6 = 0.
        const bool inside = x >= c.margin && y >= c.margin && px < 16 && py < 16;
        const int colour = inside ? icon_colours()[std::size_t(py * 16 + px)] : 0;
        wrong += pixel(icon, x, y) == palette_colour(colour) ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // Below 16 not even scale 1 fits.
  EXPECT_THROW(render_icon(15), std::invalid_argument);
}

TEST(Icon, TheBuildWritesTheIconTheme) {
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::string path =
        std::string(LEXIDECK_ICON_DIR) + "/hicolor/" + square + "/apps/lexideck.png";
    SCOPED_TRACE(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    // RGBA gives the same four-byte layout as Icon::rgba, so the file's pixels can be compared
    // with a fresh rendering as whole vectors.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << image.message;
    EXPECT_EQ(int(image.width), size);
    EXPECT_EQ(int(image.height), size);
    EXPECT_EQ(rgba, render_icon(size).rgba);
  }
}

}  // namespace
}  // namespace lexideck::console
