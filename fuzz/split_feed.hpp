// Feeding a streaming parser the same text in pieces of varied size, for the fuzz targets that
// hold a parser to "any split gives the same result".
#pragma once

#include <cstdint>
#include <string_view>

namespace lexideck::fuzz {

// Calls feed(piece) over `text` in pieces whose sizes come from `seed` (0 gives one piece).
template <typename Feed>
void feed_in_pieces(std::string_view text, std::uint32_t seed, Feed&& feed) {
  if (seed == 0) {
    feed(text);
    return;
  }
  std::uint32_t state = seed;
  while (!text.empty()) {
    state = state * 1664525u + 1013904223u;
    // Mostly tiny pieces, so splits land inside CR LF pairs, quotes and UTF-8 characters.
    const std::size_t size = 1 + (state >> 24) % ((state & 0x100) ? 64 : 4);
    const std::size_t n = size < text.size() ? size : text.size();
    feed(text.substr(0, n));
    text.remove_prefix(n);
  }
}

}  // namespace lexideck::fuzz
