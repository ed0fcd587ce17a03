// The PC screen's sizes: the graphics surface in pixels, the text grids in cells, and the cell,
// which is the font's glyph.
#pragma once

#include "datafiles/data_files.hpp"

namespace lexideck::console {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;
inline constexpr int kColumns = datafiles::kScreenColumns;
inline constexpr int kGraphicsRows = 30;  // text rows over the graphics surface
inline constexpr int kTextRows = 25;      // rows of text mode
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;

static_assert(kColumns * kCellWidth == kScreenWidth && kGraphicsRows * kCellHeight == kScreenHeight);

}  // namespace lexideck::console
