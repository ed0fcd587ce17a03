// The end-of-program writer: the text screen as plain lines and as a terminal picture.
#include "console/terminal/screen_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "charset/cp437.hpp"
#include "console/console.hpp"
#include "console/headless/headless_display.hpp"
#include "could_not.hpp"

namespace lexideck::console::terminal {
namespace {

// Renders a finished text screen in two forms, plain UTF-8 lines and a string of terminfo
// sequences, and compares each with a string built by hand. A console on a headless display holds
// the screen; a test draws on it, then passes its cells and cursor to the writer. Expected strings
// use the capability set that load() returns for the same terminal type, so the checks are about
// which sequences are sent and in what order, not about their bytes. load() throws for a type
// without a terminfo entry. The last test goes through a real file descriptor instead.
Capabilities load(const char* type) {
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  auto caps = Capabilities::load(type, null_fd);
  ::close(null_fd);
  if (!caps) throw std::runtime_error(std::string("no terminfo entry for ") + type);
  return *caps;
}

// Counts matches that do not overlap: "aa" is found twice in "aaaa". An empty part must return
// early, because the search would step on by zero and never end.
std::size_t count(const std::string& text, const std::string& part) {
  if (part.empty()) return 0;
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The display is declared before the console because the console is built from it and its clock,
// and members are built in that order.
class TextScreen : public ::testing::Test {
 protected:
  headless::HeadlessDisplay display;
  Console console{display, display.clock()};

  void SetUp() override { console.set_text_mode(); }

  TextCursor cursor() const { return {console.cursor_row(), console.cursor_column()}; }

  // The farewell picture as the exit screen paints it: blue shade on rows 1 to 22, a red panel,
  // yellow on red texts, the cursor on row 23.
  void paint_exit_picture() {
    console.set_colour(1);
    // Each line fills its row to column 80, and its line end takes the cursor to the next row
    // without an empty one between, so 22 lines cover rows 1 to 22.
    for (int i = 0; i < 22; ++i) console.print_line(std::string(80, '\xB2'));
    console.set_colour(4);
    for (int row = 4; row <= 18; ++row) {
      console.move_cursor(row, 20);
      console.print_line(std::string(40, '\xDB'));
    }
    console.set_colour(14, 4);
    // Column 33 is 13 cells into the panel, which starts at column 20. Row 4 therefore reads 19
    // shade cells, 13 solid ones, then the text.
    console.move_cursor(4, 33);
    console.print_line("Lexi deck - 1");
    // The last print left the cursor on row 5. Both written forms depend on where it stands, so it
    // is moved below the picture.
    console.move_cursor(23, 1);
  }

  void write_fatal_error_lines() {
    console.print_line("Error in Lexi deck");
    console.print_line("missing.dic");
    console.print_line("You are out of the program Lexi-deck (C) 1991");
    console.print_line("");
  }
};

TEST_F(TextScreen, PlainFormIsUtf8LinesUpToTheCursorRow) {
  paint_exit_picture();
  const std::string plain = plain_text_screen(console.screen(), cursor());
  // One line end for each row above the cursor: row 23 gives 22.
  EXPECT_EQ(count(plain, "\n"), 22u) << "the next output starts on row 23";
  const std::string shade = charset::cp437_to_utf8(std::string(19, '\xB2'));
  const std::string panel_row4 = shade + charset::cp437_to_utf8(std::string(13, '\xDB')) +
                                 "Lexi deck - 1";
  // The leading line end ties the match to the start of a row.
  EXPECT_NE(plain.find("\n" + panel_row4), std::string::npos);
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);

  console.set_colour(7, 0);
  console.clear_screen();
  write_fatal_error_lines();
  EXPECT_EQ(plain_text_screen(console.screen(), cursor()),
            "Error in Lexi deck\nmissing.dic\nYou are out of the program Lexi-deck (C) 1991\n\n");
}

TEST_F(TextScreen, EveryByteOfDataLeavesAsItsGlyph) {
  // Teletype output puts every code but carriage return and line feed on the screen as a glyph.
  std::string bytes;
  for (int code = 0; code < 256; ++code) {
    if (code != 10 && code != 13) bytes += static_cast<char>(code);
  }
  // The 254 glyphs fill three rows of 80 and 14 cells of a fourth, so the cursor ends at column 15
  // and the move to it is right_moves[14]. The colours stay light grey on black, so there are no
  // attribute strings to take out below.
  console.write_teletype(bytes);
  const Capabilities caps = load("xterm-256color");
  for (const std::string& out :
       {plain_text_screen(console.screen(), cursor()),
        terminal_text_screen(console.screen(), cursor(), caps, 80)}) {
    std::string rest = out;
    // What the writer sends itself: the erase, line ends and the cursor's move to its column.
    const std::string to_cursor = caps.right_moves[std::size_t(console.cursor_column() - 1)];
    for (const std::string& own : {caps.erase_display, to_cursor, caps.line_start}) {
      // A capability may be an empty string, which would be found again after each erase and keep
      // the loop going for ever.
      for (auto at = rest.find(own); !own.empty() && at != std::string::npos; at = rest.find(own)) {
        rest.erase(at, own.size());
      }
    }
    std::string_view text(rest);
    while (!text.empty()) {
      const char32_t c = charset::take_utf8(text);
      EXPECT_FALSE(c < 0x20 && c != '\n') << "control code " << unsigned(c);
      EXPECT_FALSE(c >= 0x7F && c < 0xA0) << "control code " << unsigned(c);
    }
  }
}

TEST_F(TextScreen, TerminalFormColoursTheCellsAndLeavesTheCursorOnRow23) {
  paint_exit_picture();
  const Capabilities caps = load("xterm-256color");
  const std::string out = terminal_text_screen(console.screen(), cursor(), caps, 80);
  // Searching backwards from position 0 can match at the very start and nowhere else, so this is a
  // prefix test.
  ASSERT_EQ(out.rfind(caps.erase_display, 0), 0u) << "starts by erasing the display";
  // PC and terminal colour numbers have the red and blue bits swapped. PC blue 1 becomes 4 and PC
  // red 4 becomes 1; yellow 14 is 8 + 6, and 6 becomes 3, which gives 11.
  const std::string blue_on_black = caps.plain_attributes + caps.foreground[4] + caps.background[0];
  const std::string yellow_on_red = caps.plain_attributes + caps.foreground[11] + caps.background[1];
  EXPECT_EQ(out.rfind(caps.erase_display + blue_on_black, 0), 0u);
  EXPECT_EQ(count(out, yellow_on_red + "Lexi deck - 1"), 1u);
  // Rows 1 to 22, then the empty row 23 the cursor is left on, at its start.
  EXPECT_EQ(count(out, caps.line_start + "\n"), 22u);
  // The attributes go off before the last line break, so row 23 and whatever is written there next
  // do not take on the picture's colours.
  const std::string ending = caps.plain_attributes + caps.line_start + "\n" + caps.line_start;
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
}

TEST_F(TextScreen, LightGreyOnBlackUsesTheTerminalsOwnColours) {
  write_fatal_error_lines();
  const Capabilities caps = load("xterm-256color");
  const std::string out = terminal_text_screen(console.screen(), cursor(), caps, 80);
  const std::string crlf = caps.line_start + "\n";
  // Colour 7 on 0 sends no attribute string at all. The text ends on row 3, row 4 is empty, and
  // the last line start leaves the cursor at the beginning of row 5.
  EXPECT_EQ(out, caps.erase_display + "Error in Lexi deck" + crlf + "missing.dic" + crlf +
                     "You are out of the program Lexi-deck (C) 1991" + crlf + crlf +
                     caps.line_start);
}

TEST_F(TextScreen, CursorAboveOrRightOfTheTextIsPlacedThere) {
  console.print_line("one");
  console.print_line("two");
  console.print_line("three");
  console.move_cursor(2, 10);
  const Capabilities caps = load("xterm-256color");
  const std::string out = terminal_text_screen(console.screen(), cursor(), caps, 80);
  // All three rows are written first, with no line break after the last. From row 3 the cursor
  // then goes to the line start, up one to row 2, and right nine from column 1 to column 10.
  const std::string ending = "three" + caps.line_start + caps.up_moves[1] + caps.right_moves[9];
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);

  // A pending wrap after a full row puts the cursor at the start of the next row.
  console.clear_screen();
  console.print_text(std::string(80, 'x'));
  EXPECT_EQ(console.cursor_column(), 81);
  EXPECT_EQ(plain_text_screen(console.screen(), cursor()), std::string(80, 'x') + "\n");
}

TEST_F(TextScreen, BlinkBoldAndCutRows) {
  // 16 is added for blinking; the 14 that is left is the colour.
  console.set_colour(16 + 14, 1);  // blinking yellow on blue
  console.print_text("hi");
  struct Case {
    const char* type;
    std::string expected_look;
  };
  const Capabilities xterm256 = load("xterm-256color");
  const Capabilities xterm8 = load("xterm");  // eight colours: bright ones as bold
  // The expected look below holds for eight colours alone, so another terminfo entry for this type
  // stops the test here.
  ASSERT_EQ(xterm8.colours, 8);
  for (const auto& [caps, look] :
       {std::pair{xterm256, xterm256.plain_attributes + xterm256.blink_attribute +
                                xterm256.foreground[11] + xterm256.background[4]},
        std::pair{xterm8, xterm8.plain_attributes + xterm8.blink_attribute +
                              xterm8.bold_attribute + xterm8.foreground[3] +
                              xterm8.background[4]}}) {
    const std::string out = terminal_text_screen(console.screen(), cursor(), caps, 80);
    EXPECT_NE(out.find(look + "hi" + caps.plain_attributes), std::string::npos);
  }

  console.clear_screen();
  console.set_colour(7, 0);
  console.print_line(std::string(50, 'a') + std::string(30, 'b'));
  const std::string narrow = terminal_text_screen(console.screen(), cursor(), xterm256, 40);
  // The row is cut at 40 cells, so the line start follows the fortieth letter directly. The b's
  // begin at cell 51 and must not turn up on a second row.
  EXPECT_NE(narrow.find(std::string(40, 'a') + xterm256.line_start), std::string::npos);
  EXPECT_EQ(narrow.find('b'), std::string::npos);
}

TEST_F(TextScreen, FullRowOnATerminalThatWrapsAtOnceAddsNoEmptyRow) {
  console.print_line(std::string(80, '='));
  console.print_line("next");
  Capabilities caps = load("xterm-256color");
  // Both flags are set by hand, whatever the terminfo entry says. On such a terminal the eightieth
  // character already moves the cursor to the next row, and a line break after it would leave that
  // row empty.
  caps.auto_margin = true;
  caps.keeps_pending_wrap = false;
  const std::string out = terminal_text_screen(console.screen(), cursor(), caps, 80);
  EXPECT_NE(out.find(std::string(80, '=') + "next"), std::string::npos);
}

TEST(ScreenWriter, WritesPlainLinesToAFile) {
  headless::HeadlessDisplay display;
  Console console(display, display.clock());
  console.set_text_mode();
  console.print_line("See you later");
  const std::string path = ::testing::TempDir() + "/lexideck_screen_writer.txt";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  // A regular file gets the plain form, as the exact comparison below shows.
  EXPECT_NO_THROW(write_text_screen(console, fd));
  ::close(fd);
  std::FILE* file = std::fopen(path.c_str(), "r");
  ASSERT_NE(file, nullptr);
  char buffer[64] = {};
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  // fread adds no terminating zero, so the string is built from the count it returned, 14 bytes
  // here.
  EXPECT_EQ(std::string(buffer, n), "See you later\n");

  // The descriptor is open, but for reading, so the write itself fails, and that failure must come
  // out as an exception.
  const int closed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_THROW(write_text_screen(console, closed), CouldNot) << "a read-only descriptor";
  ::close(closed);
}

}  // namespace
}  // namespace lexideck::console::terminal
