// The standard 16-colour PC palette: colour numbers 0 (black) to 15 (white) as RGB.
#pragma once

#include <array>
#include <cstdint>

namespace lexideck::console {

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr int kColourCount = 16;

inline constexpr std::array<Rgb, kColourCount> kPalette{{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// The RGB of a colour number; only its low four bits count (text-mode blink bits are ignored).
constexpr Rgb palette_colour(int colour) { return kPalette[static_cast<unsigned>(colour) & 15u]; }

}  // namespace lexideck::console
