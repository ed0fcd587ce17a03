// Cells as characters: glyphs through the CP437 table, everything else in block elements.
//
// The cells that are not one glyph are almost all in the band of animation lines: rows 19 to 29,
// where one-pixel lines of the full screen width pile up at random heights. A terminal cell has
// room for two colours and one shape, so the approximation keeps what the eye sees of a band:
//
// - One thin line (one colour, at most two adjacent pixel rows, the rest black) stays a thin
//   line at about its height: the upper one-eighth block near the top of the cell, the lower
//   one-eighth block near the bottom, the box-drawing horizontal in between. A fresh band of
//   lines then looks like lines, not like bars half a cell thick.
// - Anything else is split into its top and bottom halves, each shown in its most common
//   non-black colour (black only when the half is black): the upper half block with the top
//   colour over the bottom colour, a full block when both agree. A dense band keeps its
//   colours and their change from row to row at twice the cell's vertical resolution. Where
//   colours tie, the one the half already shows keeps its place: the band then changes where
//   new lines change it, and does not flicker between equals a thousand times a second.
//
// Lines are drawn from x = 1, so the first column of a band differs from the rest by its left
// pixel only; counting pixels (not rows) lets such cells come out like their neighbours.
#include "console/terminal/cell_look.hpp"

#include <array>

#include "charset/code_page.hpp"

namespace lexideck::console::terminal {
namespace {

constexpr char32_t kUpperHalfBlock = U'\u2580';
constexpr char32_t kLowerHalfBlock = U'\u2584';
constexpr char32_t kFullBlock = U'\u2588';
constexpr char32_t kUpperOneEighthBlock = U'\u2594';
constexpr char32_t kLowerOneEighthBlock = U'\u2581';
constexpr char32_t kHorizontalLine = U'\u2500';

constexpr int kHalfHeight = kCellHeight / 2;
// Line rows 0 to 3 show at the top edge, 12 to 15 at the bottom edge, the others in the middle.
constexpr int kTopEdgeRows = 4;
constexpr int kBottomEdgeFrom = kCellHeight - 4;

// The most common non-black colour of pixel rows [first, first + kHalfHeight); on a tie
// `shown` if it is among the most common, else the colour met first from the top. 0 when the
// half is black.
std::uint8_t dominant_colour(const std::uint8_t* pixels, int stride, int first, std::uint8_t shown) {
  std::array<int, 16> count{};
  std::array<int, 16> first_seen{};
  int order = 0;
  for (int y = first; y < first + kHalfHeight; ++y) {
    const std::uint8_t* line = pixels + std::ptrdiff_t(y) * stride;
    for (int x = 0; x < kCellWidth; ++x) {
      const std::uint8_t colour = line[x] & 15;
      if (colour == 0) continue;
      if (count[colour]++ == 0) first_seen[colour] = order++;
    }
  }
  std::uint8_t best = 0;
  for (std::uint8_t colour = 1; colour < 16; ++colour) {
    if (count[colour] == 0) continue;
    if (best == 0 || count[colour] > count[best] ||
        (count[colour] == count[best] && first_seen[colour] < first_seen[best])) {
      best = colour;
    }
  }
  if (shown != 0 && best != 0 && count[shown & 15] == count[best]) return shown;
  return best;
}

// The colours of the top and bottom halves of a cell shown as a block; black for anything else.
struct Halves {
  std::uint8_t top = 0;
  std::uint8_t bottom = 0;
};

Halves shown_halves(const CellLook& look) {
  switch (look.character) {
    case kFullBlock:
      return {look.foreground, look.foreground};
    case kUpperHalfBlock:
      return {look.foreground, look.background};
    case kLowerHalfBlock:
      return {look.background, look.foreground};
    default:
      return {};
  }
}

// The colour of a cell that holds one thin line and nothing else, and the line's row; colour 0
// when the cell is anything else.
struct ThinLine {
  std::uint8_t colour = 0;
  int row = 0;
};

ThinLine thin_line(const std::uint8_t* pixels, int stride) {
  ThinLine line;
  int first_row = -1;
  int last_row = -1;
  for (int y = 0; y < kCellHeight; ++y) {
    const std::uint8_t* row = pixels + std::ptrdiff_t(y) * stride;
    bool lit = false;
    for (int x = 0; x < kCellWidth; ++x) {
      const std::uint8_t colour = row[x] & 15;
      if (colour == 0) continue;
      if (line.colour == 0) line.colour = colour;
      if (colour != line.colour) return {};
      lit = true;
    }
    if (!lit) continue;
    if (first_row < 0) first_row = y;
    if (last_row >= 0 && last_row != y - 1) return {};  // two lines apart
    last_row = y;
  }
  if (first_row < 0 || last_row - first_row > 1) return {};
  line.row = first_row;
  return line;
}

}  // namespace

CellLook approximate_pixels(const std::uint8_t* pixels, int stride, const CellLook& shown) {
  if (const ThinLine line = thin_line(pixels, stride); line.colour != 0) {
    const char32_t shape = line.row < kTopEdgeRows       ? kUpperOneEighthBlock
                           : line.row >= kBottomEdgeFrom ? kLowerOneEighthBlock
                                                         : kHorizontalLine;
    return CellLook{shape, line.colour, 0};
  }
  const Halves before = shown_halves(shown);
  const std::uint8_t top = dominant_colour(pixels, stride, 0, before.top);
  const std::uint8_t bottom = dominant_colour(pixels, stride, kHalfHeight, before.bottom);
  if (top == 0 && bottom == 0) return CellLook{};
  if (top == bottom) return CellLook{kFullBlock, top, 0};
  if (bottom == 0) return CellLook{kUpperHalfBlock, top, 0};
  if (top == 0) return CellLook{kLowerHalfBlock, bottom, 0};
  return CellLook{kUpperHalfBlock, top, bottom};
}

CellLook graphics_cell_look(const Screen& screen, int row, int column, const CellLook& shown,
                            const charset::CodePage& page) {
  if (const auto glyph = screen.recover_cell(row, column)) {
    if (glyph->colour == 0) return CellLook{};
    return CellLook{page.to_unicode(glyph->character), glyph->colour, 0};
  }
  const int x0 = (column - 1) * kCellWidth;
  const int y0 = (row - 1) * kCellHeight;
  return approximate_pixels(screen.pixels().data() + std::size_t(y0) * kScreenWidth + std::size_t(x0),
                            kScreenWidth, shown);
}

CellLook text_cell_look(const TextCell& cell, const charset::CodePage& page) {
  return CellLook{page.to_unicode(cell.character),
                  static_cast<std::uint8_t>(cell.foreground & 15),
                  static_cast<std::uint8_t>(cell.background & 7), cell.blinks()};
}

}  // namespace lexideck::console::terminal
