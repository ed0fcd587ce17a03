// Whole-number scales and the letterboxed place of the picture in windows of any size.
#include "console/window/frame_layout.hpp"

#include <gtest/gtest.h>

namespace lexideck::console::window {
namespace {

TEST(FrameLayout, LargestScaleThatFitsTheDesktop) {
  struct Case {
    int width, height, scale;
  };
  for (const Case& c : {Case{640, 480, 1}, Case{1279, 960, 1}, Case{1280, 960, 2},
                        Case{1920, 1050, 2}, Case{3840, 2160, 4}, Case{1000, 2000, 1},
                        Case{320, 200, 1}, Case{0, 0, 1}}) {
    EXPECT_EQ(largest_scale(c.width, c.height), c.scale) << c.width << "x" << c.height;
  }
}

TEST(FrameLayout, PictureIsCentredAtAWholeScale) {
  struct Case {
    int window_width, window_height, source_height;
    Rect expected;
  };
  for (const Case& c : {
           Case{640, 480, 480, {0, 0, 640, 480}},
           Case{1280, 960, 480, {0, 0, 1280, 960}},
           // Text mode sits in the middle of the 640x480 area.
           Case{1280, 960, 400, {0, 80, 1280, 800}},
           // A full-screen desktop: scale 2, black bars on all sides.
           Case{1920, 1080, 480, {320, 60, 1280, 960}},
           Case{1366, 768, 480, {363, 144, 640, 480}},
           // Too small for scale 1: shrunk, shape kept, nothing cut off.
           Case{320, 480, 480, {0, 120, 320, 240}},
           Case{640, 240, 480, {160, 0, 320, 240}},
           Case{0, 0, 480, {0, 0, 1, 1}},
       }) {
    EXPECT_EQ(frame_rect(c.window_width, c.window_height, kScreenWidth, c.source_height), c.expected)
        << c.window_width << "x" << c.window_height << " showing 640x" << c.source_height;
  }
}

}  // namespace
}  // namespace lexideck::console::window
