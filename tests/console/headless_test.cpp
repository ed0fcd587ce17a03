// The headless display and the key queue: scripts, the end of a script, the records tests read,
// and the screen left behind as text rows and as a PNG.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "console_fixture.hpp"

namespace lexideck::console {
namespace {

using headless::idle;
using headless::key;
using headless::ScriptSpent;

// Checked at compile time, because a handler for Failure would also catch a ScriptSpent derived
// from it, and a test whose script ran out would go on as if an ordinary error had happened.
static_assert(!std::is_base_of_v<Failure, ScriptSpent>,
              "the end of a script must not look like a failure to the error routes");

TEST(KeyQueue, KeepsKeysInOrderAndRefusesWhatNoKeyboardGives) {
  KeyQueue queue;
  // An empty string is the answer for "no key", so push must refuse an empty key: once queued, it
  // could not be told from an empty queue.
  EXPECT_EQ(queue.pop(), "");
  // A key is one non-zero byte, or a zero byte and one scan code. The explicit lengths keep the
  // zero bytes, since a string built from a bare literal stops at the first one.
  for (const std::string& bad : {std::string(), std::string(1, '\0'), std::string("ab"),
                                std::string("\0KX", 3)}) {
    EXPECT_FALSE(queue.push(bad)) << bad.size();
  }
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(queue.push("a"));
  EXPECT_TRUE(queue.push(extended_key(kScanLeft)));
  EXPECT_TRUE(queue.push(ordinary_key(200)));
  EXPECT_EQ(queue.pop(), "a");
  EXPECT_EQ(queue.pop(), std::string("\0K", 2));
  EXPECT_EQ(queue.pop(), "\xC8");
  EXPECT_EQ(queue.pop(), "");
}

TEST(HeadlessScript, IdleEntriesGiveEmptyPollsThenTheKeys) {
  headless::HeadlessDisplay display(
      headless::script({{idle(2)}, headless::typed("hi"), {key(extended_key(kScanRight))}}));
  Console console(display, display.clock());
  std::vector<std::string> polls;
  for (int i = 0; i < 5; ++i) polls.push_back(console.poll_key());
  EXPECT_EQ(polls, (std::vector<std::string>{"", "", "h", "i", std::string("\0M", 2)}));
  // The script counts as spent once its last key is taken, but only the next poll throws. That
  // poll is counted too, hence 6 polls after a loop of 5.
  EXPECT_TRUE(display.script_spent());
  EXPECT_THROW(console.poll_key(), ScriptSpent);
  EXPECT_EQ(display.polls(), 6);
  // Entries are checked when they are handed over, not when they are polled.
  EXPECT_THROW(display.append({key("two")}), std::invalid_argument);
}

TEST(HeadlessScript, SpentScriptDoesNotEndARunWhileKeysWait) {
  headless::HeadlessDisplay display;
  Console console(display, display.clock());
  console.key_queue().push("z");
  EXPECT_EQ(console.poll_key(), "z");
  EXPECT_THROW(console.poll_key(), ScriptSpent);
  // Being spent is not final: entries appended after the throw are played by the next poll.
  display.append({key("L")});
  EXPECT_EQ(console.poll_key(), "L");
}

TEST(HeadlessScript, WaitingMovesTheFakeClockAndNeverSleeps) {
  headless::HeadlessDisplay display;
  const auto t0 = display.clock().now();
  KeyQueue keys;
  display.wait_until(t0 + std::chrono::hours(1), keys);
  EXPECT_EQ(display.clock().now(), t0 + std::chrono::hours(1));
  display.wait_until(t0, keys);
  EXPECT_EQ(display.clock().now(), t0 + std::chrono::hours(1)) << "a steady clock never goes back";
}

class HeadlessOutput : public ConsoleTest {
 protected:
  // The running test's name is part of the file name, so tests that run side by side do not
  // overwrite each other's picture.
  std::filesystem::path png_path() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(::testing::TempDir()) /
           (std::string("lexideck_") + info->name() + ".png");
  }

  // Reads a PNG back as RGB.
  static std::vector<png_byte> read_png(const std::filesystem::path& path, int& width,
                                        int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // The format is set after the header is read, which fills in the file's own, and before the
    // size is taken, which depends on it. A failed read returns no bytes and leaves width and
    // height alone, so the callers' size checks stop them before they index the result.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    return rgb;
  }
};

TEST_F(HeadlessOutput, TextRowsInBothModes) {
  console.set_graphics_mode();
  console.move_cursor(3, 1);
  console.print_text("caf\x82 \x01");
  EXPECT_EQ(row(3), "caf\u00e9 \u263a");
  EXPECT_EQ(headless::text_rows(console).size(), 30u);
  // Sizes count UTF-8 bytes: the text has 6 characters in 9 bytes, and 74 blanks fill the 80
  // columns, which makes 83.
  EXPECT_EQ(headless::text_row(console, 3).size(), std::string("caf\u00e9 \u263a").size() + 74);

  console.set_text_mode();
  console.print_text(std::string("\0\xB2", 2));
  EXPECT_EQ(row(1), " \u2593") << "code 0 reads as a blank";
  EXPECT_EQ(headless::text_rows(console).size(), 25u);
}

TEST_F(HeadlessOutput, PngOfTheGraphicsScreen) {
  console.set_graphics_mode();
  console.set_colour(12);
  console.draw_line(0, 10, 639, 10);
  const auto path = png_path();
  ASSERT_NO_THROW(headless::write_png(console, path.string()));
  int width = 0;
  int height = 0;
  const auto rgb = read_png(path, width, height);
  // Removed before the assertions, as a failing ASSERT returns at once and would leave the file
  // behind.
  std::filesystem::remove(path);
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 480);
  // Three bytes a pixel, rows packed without padding: pixel 5 of row 10 starts at byte 19215.
  const std::size_t on_line = (10 * 640 + 5) * 3;
  EXPECT_EQ(rgb[on_line], 0xFF);
  EXPECT_EQ(rgb[on_line + 1], 0x55);
  EXPECT_EQ(rgb[on_line + 2], 0x55);
  EXPECT_EQ(rgb[(11 * 640 + 5) * 3], 0);
}

TEST_F(HeadlessOutput, PngOfTheTextScreen) {
  console.set_text_mode();
  console.set_colour(14, 1);
  // Code 219 fills its whole cell, so the corner pixel shows foreground 14 and nothing of
  // background 1.
  console.print_text(std::string(1, char(219)));
  const auto path = png_path();
  ASSERT_NO_THROW(headless::write_png(console, path.string()));
  int width = 0;
  int height = 0;
  const auto rgb = read_png(path, width, height);
  std::filesystem::remove(path);
  ASSERT_EQ(width, 640);
  ASSERT_EQ(height, 400);
  EXPECT_EQ(rgb[0], 0xFF);  // yellow full block
  EXPECT_EQ(rgb[1], 0xFF);
  EXPECT_EQ(rgb[2], 0x55);
}

TEST_F(HeadlessOutput, PngToAPlaceThatCannotBeWrittenReportsIt) {
  try {
    headless::write_png(console, "/nonexistent-directory/screen.png");
    ADD_FAILURE() << "no CouldNot";
  } catch (const CouldNot& why) {
    EXPECT_NE(std::string(why.what()).find("/nonexistent-directory/screen.png: "), std::string::npos)
        << why.what();
  }
}

}  // namespace
}  // namespace lexideck::console
