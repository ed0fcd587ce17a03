// A console on the headless display, for the console's tests. A test that fails leaves the
// screen behind as a PNG named after it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.hpp"
#include "console/headless/headless_display.hpp"
#include "could_not.hpp"
#include "failure.hpp"

namespace lexideck::console {

class ConsoleTest : public ::testing::Test {
 protected:
  headless::HeadlessDisplay display;
  Console console{display, display.clock()};

  void TearDown() override {
    if (!HasFailure()) return;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::create_directories(LEXIDECK_FAILED_SCREENS);
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    const std::string path = std::string(LEXIDECK_FAILED_SCREENS) + "/" + name + ".png";
    try {
      headless::write_png(console, path);
      std::cerr << "screen left in " << path << "\n";
    } catch (const CouldNot& why) {
      std::cerr << "no screen left: " << why.what() << "\n";
    }
  }

  // The row as text with trailing blanks removed.
  std::string row(int r) const { return headless::trimmed_row(console, r); }

  std::optional<CellGlyph> glyph(int r, int c) const { return console.recover_cell(r, c); }

  // True when every pixel of graphics text row r is colour 0.
  bool row_is_black(int r) const {
    for (int y = (r - 1) * kCellHeight; y < r * kCellHeight; ++y) {
      for (const auto p : console.screen().pixel_row(y)) {
        if (p != 0) return false;
      }
    }
    return true;
  }
};

// Runs `call` and expects failure 5, "Illegal function call".
template <typename Call>
::testing::AssertionResult illegal_function_call(Call call) {
  try {
    call();
  } catch (const Failure& failure) {
    if (failure.number() == 5) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "failure " << failure.number() << " instead of 5";
  }
  return ::testing::AssertionFailure() << "no failure";
}

}  // namespace lexideck::console
