// The icon: the console font's "L" over the frame line in the program's palette, the same
// picture at every whole scale, and the PNGs of the icon theme that the build writes.
#include "console/icon.hpp"

#include <png.h>

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "console/font.hpp"
#include "console/palette.hpp"

namespace lexideck::console {
namespace {

// Pixels lie row by row, four bytes each: at size 20, pixel (3, 2) starts at byte (2 * 20 + 3) * 4
// = 172. A wrong alpha is recorded as a failure, but the colour is still returned.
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
  // Each glyph row is one byte with a bit for each pixel, so the set bits add up to the glyph's
  // ink.
  for (const std::uint8_t row : letter) glyph_pixels += std::popcount(row);
  int lowest_letter_row = -1;
  int line_row = -1;
  for (int y = 0; y < kIconBaseSize; ++y) {
    for (int x = 0; x < kIconBaseSize; ++x) {
      const int colour = colours[std::size_t(y * kIconBaseSize + x)];
      ASSERT_TRUE(colour == 0 || colour == 1 || colour == 14) << x << "," << y;
      if (colour == 14) {
        ++letter_pixels;
        // Rows are visited from the top down, so the last value kept is the lowest row; line_row
        // works the same way.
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
  // The scale is size / 16 rounded down, and the margin is half of what remains: 100 gives scale
  // 6, 96 pixels of picture and 2 on each side.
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
        // Division rounds toward zero, so at size 100 x = 1 gives px = 0 although it lies in the
        // margin; hence the tests of x and y themselves. On the far side x = 98 gives px = 16,
        // which is outside.
        const bool inside = x >= c.margin && y >= c.margin && px < 16 && py < 16;
        const int colour = inside ? icon_colours()[std::size_t(py * 16 + px)] : 0;
        // Wrong colours are counted, so a bad scale gives one message and not up to 65536 at size
        // 256.
        wrong += pixel(icon, x, y) == palette_colour(colour) ? 0 : 1;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // A size below 16 has no whole scale of at least 1.
  EXPECT_THROW(render_icon(15), std::invalid_argument);
}

TEST(Icon, TheBuildWritesTheIconTheme) {
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const std::string square = std::to_string(size) + "x" + std::to_string(size);
    const std::string path =
        std::string(LEXIDECK_ICON_DIR) + "/hicolor/" + square + "/apps/lexideck.png";
    SCOPED_TRACE(path);
    png_image image{};
    // libpng's simplified reader needs a zeroed image with its version set before the read begins.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    // The format must be set before PNG_IMAGE_SIZE, which depends on it; RGBA gives the same four
    // bytes per pixel as Icon::rgba.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr), 0) << image.message;
    EXPECT_EQ(int(image.width), size);
    EXPECT_EQ(int(image.height), size);
    // At 16 pixels the frame line's one-pixel dark blue is lost on black: the theme's icon
    // draws it light blue there, and is the picture itself at every larger size.
    Icon expected = render_icon(size);
    int lightened = 0;
    if (size < 2 * kIconBaseSize) {
      for (std::size_t i = 0; i < expected.rgba.size(); i += 4) {
        // Pixels are found by colour, not by place, and their alpha is left alone.
        if (Rgb{expected.rgba[i], expected.rgba[i + 1], expected.rgba[i + 2]} == palette_colour(1)) {
          const Rgb light = palette_colour(9);
          expected.rgba[i] = light.red;
          expected.rgba[i + 1] = light.green;
          expected.rgba[i + 2] = light.blue;
          ++lightened;
        }
      }
      EXPECT_GE(lightened, kIconBaseSize - 2) << "the whole line";
    }
    EXPECT_EQ(rgba, expected.rgba);
  }
}

// The scalable icon: drawn back square by square, it is the picture, pixel for pixel.
TEST(Icon, TheBuildWritesTheScalableIcon) {
  const std::string path = std::string(LEXIDECK_ICON_DIR) + "/hicolor/scalable/apps/lexideck.svg";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream text;
  text << in.rdbuf();
  const std::string svg = text.str();
  ASSERT_NE(svg.find("viewBox=\"0 0 16 16\""), std::string::npos) << svg;
  // -1 marks a pixel that no square has covered; it equals no palette index, so a gap fails the
  // final comparison.
  std::vector<int> drawn(kIconBaseSize * kIconBaseSize, -1);
  // The position is optional as a pair. A rect written in another form is not matched, and what it
  // draws is then missing from the result.
  const std::regex rect(
      R"re(<rect (?:x="(\d+)" y="(\d+)" )?width="(\d+)" height="(\d+)" fill="#([0-9a-f]{6})"/>)re");
  int rects = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
       ++it) {
    const auto& m = *it;
    const int x0 = m[1].matched ? std::stoi(m[1]) : 0;
    const int y0 = m[2].matched ? std::stoi(m[2]) : 0;
    const unsigned long rgb = std::stoul(m[5], nullptr, 16);
    int colour = -1;
    for (int c = 0; c < kColourCount; ++c) {
      const Rgb p = palette_colour(c);
      // Red, green and blue are packed as in the six hex digits, so one number compares all three.
      if ((unsigned long)(p.red << 16 | p.green << 8 | p.blue) == rgb) colour = c;
    }
    ASSERT_GE(colour, 0) << "a colour outside the palette: " << m[5];
    for (int y = y0; y < y0 + std::stoi(m[4]); ++y) {
      for (int x = x0; x < x0 + std::stoi(m[3]); ++x) {
        ASSERT_TRUE(x < kIconBaseSize && y < kIconBaseSize) << m[0];
        // Later squares overwrite earlier ones, as SVG paints in document order.
        drawn[std::size_t(y * kIconBaseSize + x)] = colour;
      }
    }
    ++rects;
  }
  ASSERT_GT(rects, 1);
  for (int i = 0; i < kIconBaseSize * kIconBaseSize; ++i) {
    EXPECT_EQ(drawn[std::size_t(i)], icon_colours()[std::size_t(i)]) << "pixel " << i % 16 << ","
                                                                     << i / 16;
  }
}

}  // namespace
}  // namespace lexideck::console
