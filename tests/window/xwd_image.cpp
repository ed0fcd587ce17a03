// The XWD format: a header of big-endian 32-bit fields, the window's name, a colour table, then
// the pixels in the X server's byte order, each channel picked out by its mask.
#include "xwd_image.hpp"

#include <array>
#include <bit>
#include <fstream>
#include <iterator>

namespace lexideck::console::window {
namespace {

// Each enumerator is the index of a 32-bit word in the header, so the order must match the file.
// The list stops at the colour count: kFieldCount is 20, so 80 bytes are decoded, and whatever
// follows in the header is skipped by means of kHeaderSize.
enum Field {
  kHeaderSize, kFileVersion, kPixmapFormat, kPixmapDepth, kPixmapWidth, kPixmapHeight,
  kXOffset, kByteOrder, kBitmapUnit, kBitmapBitOrder, kBitmapPad, kBitsPerPixel, kBytesPerLine,
  kVisualClass, kRedMask, kGreenMask, kBlueMask, kBitsPerRgb, kColormapEntries, kColourCount,
  kFieldCount,
};
constexpr std::uint32_t kZPixmap = 2;
constexpr std::uint32_t kTrueColor = 4;
constexpr std::uint32_t kDirectColor = 5;  // what an OpenGL window often gets
constexpr std::uint32_t kMsbFirst = 1;
constexpr std::size_t kColourEntrySize = 12;

// The casts come before the shifts because a byte promotes to signed int, and 0x80 or more shifted
// by 24 would reach the sign bit.
std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// With mask 0x00FF00, pixel 0x123456 gives 0x3400 >> 8 = 0x34. A zero mask has 32 trailing zeros,
// and a shift by 32 is undefined, hence the early 0.
std::uint32_t channel_index(std::uint32_t pixel, std::uint32_t mask) {
  return mask == 0 ? 0 : (pixel & mask) >> std::countr_zero(mask);
}

// Stretches a channel to 0..255 by its largest value: for mask 0xF800 `top` is 31, so 31 becomes
// 255 and 16 becomes 131.
std::uint8_t scaled(std::uint32_t value, std::uint32_t mask) {
  const std::uint32_t top = mask == 0 ? 1 : mask >> std::countr_zero(mask);
  return static_cast<std::uint8_t>(value * 255 / top);
}

std::uint16_t big_endian16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

}  // namespace

// Loads the whole file and checks it before writing to `image`, which a failed read therefore
// leaves as it was.
bool read_xwd(const std::string& path, RgbImage& image, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
  // Catches a file that did not open; an empty one passes here and fails the size test below.
  if (!in.eof() && in.fail()) {
    error = "cannot read " + path;
    return false;
  }
  if (data.size() < kFieldCount * 4) {
    error = path + ": too short for an XWD header";
    return false;
  }
  std::array<std::uint32_t, kFieldCount> h{};
  for (int i = 0; i < kFieldCount; ++i) h[std::size_t(i)] = big_endian(&data[std::size_t(i) * 4]);
  const bool direct = h[kVisualClass] == kDirectColor;
  if (h[kPixmapFormat] != kZPixmap || (h[kVisualClass] != kTrueColor && !direct) ||
      (h[kBitsPerPixel] != 32 && h[kBitsPerPixel] != 24)) {
    error = path + ": not a 24- or 32-bit TrueColor or DirectColor ZPixmap dump";
    return false;
  }
  const std::size_t bytes_per_pixel = h[kBitsPerPixel] / 8;
  const std::size_t start = std::size_t(h[kHeaderSize]) + std::size_t(h[kColourCount]) * kColourEntrySize;
  const std::size_t width = h[kPixmapWidth];
  const std::size_t height = h[kPixmapHeight];
  const std::size_t line = h[kBytesPerLine];
  // The order matters: a non-zero width and the line test make `line` non-zero before it divides.
  // Dividing, rather than multiplying `line` by `height`, cannot overflow.
  if (width == 0 || height == 0 || width > 16384 || height > 16384 || line < width * bytes_per_pixel ||
      start > data.size() || (data.size() - start) / line < height) {
    error = path + ": the pixels do not fit the header";
    return false;
  }
  // DirectColor: each channel's value picks an entry of the colour table (16-bit intensities).
  const std::size_t colours = h[kColourCount];
  const std::uint8_t* table = &data[h[kHeaderSize]];
  auto look_up = [&](std::uint32_t index, int channel, std::uint32_t mask) -> std::uint8_t {
    if (!direct) return scaled(index, mask);
    if (index >= colours) return 0;
    // Colours start 4 bytes into an entry, 2 bytes each: green of entry 2 is at 24 + 4 + 2 = 30.
    // The high byte is kept, so 0xABCD gives 0xAB.
    return static_cast<std::uint8_t>(big_endian16(table + index * kColourEntrySize + 4 + 2 * channel) >> 8);
  };
  image.width = int(width);
  image.height = int(height);
  image.rgb.resize(width * height * 3);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &data[start + y * line + x * bytes_per_pixel];
      std::uint32_t pixel = 0;
      for (std::size_t b = 0; b < bytes_per_pixel; ++b) {
        // Takes the most significant byte first in either order: least-significant-first bytes 56
        // 34 12 00 are read from the last back, giving 0x00123456.
        const std::size_t i = h[kByteOrder] == kMsbFirst ? b : bytes_per_pixel - 1 - b;
        pixel = pixel << 8 | p[i];
      }
      std::uint8_t* out = &image.rgb[(y * width + x) * 3];
      out[0] = look_up(channel_index(pixel, h[kRedMask]), 0, h[kRedMask]);
      out[1] = look_up(channel_index(pixel, h[kGreenMask]), 1, h[kGreenMask]);
      out[2] = look_up(channel_index(pixel, h[kBlueMask]), 2, h[kBlueMask]);
    }
  }
  return true;
}

}  // namespace lexideck::console::window
