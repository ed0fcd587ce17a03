// The terminal display on a pseudo-terminal: keys through ncurses and terminfo, what reaches the
// terminal, the size notice, start mode and the way back to the normal screen.
#include "console/terminal/terminal_display.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "charset/cp437.hpp"
#include "console/clock.hpp"
#include "console/console.hpp"
#include "could_not.hpp"
#include "output_check.hpp"
#include "pty.hpp"

namespace lexideck::console::terminal {
namespace {

using namespace std::chrono_literals;
using testing::foreign_controls;
using testing::Pty;

// Runs a real display on the slave side of a pseudo-terminal and checks both directions: bytes
// typed into the master must come out as PC key strings, and what the console draws must reach the
// master as the expected output. Drawing changes the console's screen and present() sends the
// difference, while each drain takes away what it reads, so a later drain sees just what was sent
// since. Other tests cover resizing, the way back to the normal screen, hang-up and unknown
// terminal types. ext() builds the two-byte string of an extended key from a list, since a literal
// would end at its zero byte.
std::string ext(int scan_code) { return std::string{'\0', static_cast<char>(scan_code)}; }

// The display takes the user's locale once, when the first one opens: UTF-8 here, whatever the
// locale the tests run in.
class Utf8Locale : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("LC_ALL", "C.UTF-8", 1); }
};
// Registered while globals are set up, so it runs before the first test opens a display.
// GoogleTest takes ownership of the object and deletes it.
const auto* const kUtf8Locale = ::testing::AddGlobalTestEnvironment(new Utf8Locale);

class TerminalDisplayTest : public ::testing::Test {
 protected:
  explicit TerminalDisplayTest(const char* type = "xterm-256color", int output_bytes_per_second = 0)
      : display(TerminalDevice{pty.slave(), pty.slave(), type, false, false, output_bytes_per_second}) {}

  // The keys the display takes from the terminal after `typed` arrives there.
  std::vector<std::string> keys_after(const std::string& typed) {
    pty.type(typed);
    // The queue is new for each call, so a key left over from one case cannot pass for the result
    // of the next.
    KeyQueue queue;
    // The deadline bounds the wait for input that yields no key, such as a focus report.
    display.wait_until(std::chrono::steady_clock::now() + 300ms, queue);
    // Whatever came with it, and an Esc that stands alone once its delay is over.
    std::this_thread::sleep_for(typed.ends_with('\x1b') ? std::chrono::milliseconds(
                                                              TerminalDisplay::kEscapeDelayMilliseconds + 10)
                                                        : 2ms);
    // A second pass for what the wait left behind. A lone Esc can be told from the start of a
    // sequence only after the escape delay, hence the longer sleep above for input that ends in
    // Esc.
    display.pump_keys(queue);
    std::vector<std::string> keys;
    while (!queue.empty()) keys.push_back(queue.pop());
    return keys;
  }

  // Sends the string of every row the terminal type has, one at a time.
  void walk_the_key_table() {
    console.set_graphics_mode();
    display.present(console);
    std::size_t walked = 0;
    for (const auto& [sent, row] : display.capabilities().key_sequences) {
      // An empty key string marks a row that must give no key at all, rather than one empty key.
      const std::string expected = key_string(*row);
      EXPECT_EQ(keys_after(sent),
                expected.empty() ? std::vector<std::string>{} : std::vector{expected})
          << row->capability;
      ++walked;
    }
    // Without a lower bound the test would pass on an empty table, having compared nothing.
    EXPECT_GE(walked, 60u) << "the terminal type names too few of the table's keys";
  }

  // Gives an empty string when the terminal type lacks the capability. Typing that would send
  // nothing, so callers check for it first.
  std::string sent_by(std::string_view capability) const {
    for (const auto& [sent, row] : display.capabilities().key_sequences) {
      if (row->capability == capability) return sent;
    }
    return {};
  }

  // The order of these members matters. The terminal must exist before its modes are read, and
  // they must be read before the display is built. Destruction runs the other way, so the display
  // goes while its descriptors are still open.
  Pty pty;
  const termios original_modes = pty.modes();  // before the display touches them
  TerminalDisplay display;
  SystemClock clock;
  Console console{display, clock};
};

class TerminalDisplayInTmuxTerm : public TerminalDisplayTest {
 protected:
  // TEST_F builds its fixture without arguments, so a second terminal type needs a class of its
  // own.
  TerminalDisplayInTmuxTerm() : TerminalDisplayTest("tmux-256color") {}
};

TEST_F(TerminalDisplayTest, EveryKeyOfTheTableArrivesAsItsPcKeyString) { walk_the_key_table(); }

TEST_F(TerminalDisplayInTmuxTerm, EveryKeyOfTheTableArrivesAsItsPcKeyString) {
  walk_the_key_table();
}

struct TypedCase {
  const char* what;
  std::string typed;
  std::vector<std::string> expected;
};

// The cases run in this order on one display, so bytes left over from one would show up in the
// next. The literal for Alt with 9 is split because a hex escape takes in every hex digit that
// follows it. Code 0 is built by count, since a literal would come out empty. The expected values
// are PC codes: scan code 45 for Alt-X, 128 for Alt-9, and CP437 0x82 for e acute.
const TypedCase kTypedCases[] = {
    {"a letter", "q", {"q"}},
    {"Enter", "\r", {"\r"}},
    {"Esc, told apart by its delay", "\x1b", {"\x1b"}},
    {"Alt with a letter", "\x1bx", {ext(45)}},
    {"Alt with a digit", "\x1b" "9", {ext(128)}},
    {"Backspace as DEL", "\x7f", {"\b"}},
    {"Backspace as ^H", "\b", {"\b"}},
    {"Tab", "\t", {"\t"}},
    {"Ctrl-C is a key", "\x03", {"\x03"}},
    {"Ctrl-Z is a key", "\x1a", {"\x1a"}},
    {"Ctrl-S and Ctrl-Q are keys", "\x13\x11", {"\x13", "\x11"}},
    {"Ctrl-backslash is a key", "\x1c", {"\x1c"}},
    {"UTF-8 to CP437", "\xC3\xA9\xC3\x9F", {"\x82", "\xE1"}},
    {"no CP437 code: as import spells it", "\xE2\x82\xAC", {"E", "U", "R"}},
    {"Ctrl-2 is code 0 and 3", std::string(1, '\0'), {ext(3)}},
    {"focus report", "\x1b[I", {}},
    {"several keys at once", "ab\r", {"a", "b", "\r"}},
};

TEST_F(TerminalDisplayTest, TypedKeysInGraphicsMode) {
  console.set_graphics_mode();
  display.present(console);
  // The next test runs the same table in start mode, so both modes must give the same keys.
  for (const TypedCase& c : kTypedCases) EXPECT_EQ(keys_after(c.typed), c.expected) << c.what;
}

TEST_F(TerminalDisplayTest, StartModeReadsKeysWithoutEchoAndGivesTheModesBack) {
  // Comes before the typing, so that the k is not among the keys thrown away.
  console.discard_pending_keys();
  pty.type("k");
  EXPECT_EQ(console.wait_for_key(), "k");
  termios during{};
  ::tcgetattr(pty.slave(), &during);
  // With these flags off, keys are not echoed, arrive without waiting for Enter, and Ctrl-C comes
  // in as byte 3 instead of raising a signal.
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG), 0u);
  for (const TypedCase& c : kTypedCases) EXPECT_EQ(keys_after(c.typed), c.expected) << c.what;
  const std::string up = sent_by("kcuu1");
  ASSERT_FALSE(up.empty());
  // 72 is the PC scan code of the up arrow.
  EXPECT_EQ(keys_after(up), std::vector{ext(72)});

  const std::string output = pty.drain();
  EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos) << "start mode never opens the alternate screen";
  console.end_of_program();
  termios after{};
  ::tcgetattr(pty.slave(), &after);
  // The original modes were read through the master side. On Linux both sides of a pseudo-terminal
  // report the same settings, so the two can be compared.
  EXPECT_TRUE(testing::same_modes(after, original_modes));
}

TEST_F(TerminalDisplayTest, DataReachesTheTerminalOnlyAsGlyphs) {
  console.set_graphics_mode();
  std::string bytes;
  for (int code = 0; code < 256; ++code) {
    if (code != 10 && code != 13) bytes += static_cast<char>(code);
  }
  console.write_teletype(bytes);
  console.set_colour(9);
  console.draw_line(1, 300, 640, 300);
  display.present(console);
  const std::string output = pty.drain();
  // The function returns a description of the first foreign code, so comparing with an empty
  // string puts that description in the failure message.
  EXPECT_EQ(foreign_controls(output), "");
  // The glyphs are there in order: the smileys of codes 1 and 2, the arrow of Esc.
  std::string low;
  // Codes 1 to 9 stand side by side on the screen, and 10 was left out above. Finding them as one
  // string shows that each went out as a glyph, with no sequence between them.
  for (int code = 1; code <= 9; ++code) low += static_cast<char>(code);
  EXPECT_NE(output.find(charset::cp437_to_utf8(low)), std::string::npos);
  EXPECT_NE(output.find(charset::cp437_to_utf8("\x19\x1a\x1b\x1c")), std::string::npos);

  // A meaning of a thousand bell codes rings once a frame: the display's own bell, never the
  // data's bytes.
  console.print_text(std::string(1000, '\a'));
  // Printing changes the console alone; nothing goes out before the next present.
  EXPECT_EQ(pty.drain(), "");
  display.present(console);
  // The bells leave the picture as it was, so the single bell is the whole output.
  EXPECT_EQ(pty.drain(), "\a");
  display.present(console);
  EXPECT_EQ(pty.drain(), "") << "rung once only";
}

TEST_F(TerminalDisplayTest, PresentsOnlyWhatChanged) {
  console.set_graphics_mode();
  console.print_line("Lexideck");
  display.present(console);
  const std::string first = pty.drain();
  EXPECT_NE(first.find("Lexideck"), std::string::npos);
  display.present(console);
  // An unchanged screen must send no bytes at all, not even a cursor move.
  EXPECT_EQ(pty.drain(), "");
  console.move_cursor(1, 1);
  console.print_text("l");
  display.present(console);
  const std::string second = pty.drain();
  EXPECT_NE(second.find('l'), std::string::npos);
  // Room for a cursor move and one letter, but far too little for repainting 30 rows of 80 cells.
  EXPECT_LT(second.size(), 40u) << second;
}

TEST_F(TerminalDisplayTest, TooSmallATerminalShowsANoticeUntilItGrows) {
  console.set_graphics_mode();
  console.print_line("Lexideck");
  display.present(console);
  pty.drain();
  pty.resize(20, 60);
  std::raise(SIGWINCH);
  KeyQueue keys;
  display.wait_until(std::chrono::steady_clock::now() + 200ms, keys);
  display.present(console);
  EXPECT_TRUE(display.showing_size_notice());
  const std::string notice = pty.drain();
  EXPECT_NE(notice.find("80 x 30"), std::string::npos);
  EXPECT_NE(notice.find("This one is 60 x 20"), std::string::npos) << "the size it has now";
  EXPECT_EQ(notice.find("Lexideck ver"), std::string::npos);

  // Keys typed while nothing of the program can be seen wait for the screen.
  pty.type("5q");
  display.wait_until(std::chrono::steady_clock::now() + 100ms, keys);
  display.pump_keys(keys);
  EXPECT_TRUE(keys.empty()) << "a key reached the hidden program";
  pty.resize(25, 70);
  std::raise(SIGWINCH);
  display.wait_until(std::chrono::steady_clock::now() + 200ms, keys);
  display.present(console);
  EXPECT_TRUE(display.showing_size_notice());
  EXPECT_NE(pty.drain().find("This one is 70 x 25"), std::string::npos) << "followed as it changes";
  display.pump_keys(keys);
  EXPECT_TRUE(keys.empty());

  pty.resize(40, 100);
  std::raise(SIGWINCH);
  display.wait_until(std::chrono::steady_clock::now() + 200ms, keys);
  EXPECT_TRUE(keys.empty()) << "not before the screen is back";
  display.present(console);
  EXPECT_FALSE(display.showing_size_notice());
  EXPECT_NE(pty.drain().find("Lexideck"), std::string::npos);
  std::this_thread::sleep_for(2ms);
  display.pump_keys(keys);
  ASSERT_EQ(keys.size(), 2u) << "the held keys act once the screen is back, in order";
  EXPECT_EQ(keys.pop(), "5");
  EXPECT_EQ(keys.pop(), "q");
}

// The animation's band goes to the terminal at the rate of its budget, still changing, while the
// rest of the screen (what the user types, say) goes out at once however spent the budget is.
class TerminalDisplayOnABudget : public TerminalDisplayTest {
 protected:
  static constexpr int kRate = 3000;
  TerminalDisplayOnABudget() : TerminalDisplayTest("xterm-256color", kRate) {}
};

TEST_F(TerminalDisplayOnABudget, SendsTheBandAtItsRateAndEverythingElseAtOnce) {
  console.set_graphics_mode();
  console.print_line("Lexideck");
  display.present(console);
  pty.drain();
  int colour_counter = 0;
  double line_y = 0;
  std::string output;
  const auto start = std::chrono::steady_clock::now();
  int frames = 0;
  while (std::chrono::steady_clock::now() - start < 1s) {
    console.animation_steps(16, colour_counter, line_y);  // a frame of the idle wait's lines
    display.present(console);
    output += pty.drain(1ms);
    ++frames;
    if (frames == 30) {
      // Typed in the middle of it all, with the budget spent: shown by this very present.
      console.move_cursor(8, 1);
      console.set_colour(1);
      console.print_text("Enter word : hou");
      display.present(console);
      const std::string echo = pty.drain(5ms);
      EXPECT_TRUE(echo.find("Enter") != std::string::npos && echo.find("hou") != std::string::npos)
          << "the echo waited: " << ::testing::PrintToString(echo);
    }
    std::this_thread::sleep_for(15ms);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LE(double(output.size()), kRate * seconds + kRate / 8.0 + 400) << "over " << seconds << " s";
  // Alive: rows of the band kept changing all along.
  EXPECT_GE(output.size(), std::size_t(kRate / 2)) << "the band hardly moved";
  EXPECT_GE(frames, 30);
}

// The display closes exactly the descriptors it was given to own (once, when input and output
// are one), the copies ncurses' streams hold and nothing else, however far it got: refused at
// once, in start mode, or after the full screen.
TEST(TerminalDisplayHandles, ClosesWhatItOwnsAndLeavesTheRestOpen) {
  const auto open_descriptors = [] {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
  };
  const auto is_open = [](int fd) { return ::fcntl(fd, F_GETFD) != -1; };
  struct Case {
    const char* what;
    bool own_input;
    bool separate_output;  // a second descriptor for output
    bool own_output;
    bool full_screen;
  };
  const Case cases[] = {
      {"given, start mode only", false, false, false, false},
      {"given, full screen", false, false, false, true},
      {"owned, one descriptor for both", true, false, true, true},
      {"owned input, given output", true, true, false, true},
      {"both owned, apart", true, true, true, false},
  };
  Pty pty;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = open_descriptors();
    const int input = ::dup(pty.slave());
    const int output = c.separate_output ? ::dup(pty.slave()) : input;
    {
      TerminalDisplay display(TerminalDevice{input, output, "xterm-256color", c.own_input, c.own_output});
      SystemClock clock;
      Console console(display, clock);
      if (c.full_screen) {
        console.set_graphics_mode();
        display.present(console);
        pty.drain();
      }
      console.restore_start_mode();
      console.end_of_program();
      pty.drain();
    }
    EXPECT_EQ(is_open(input), !c.own_input);
    if (c.separate_output) {
      EXPECT_EQ(is_open(output), !c.own_output);
    }
    if (is_open(input)) ::close(input);
    if (c.separate_output && is_open(output)) ::close(output);
    EXPECT_EQ(open_descriptors(), before) << "a descriptor left open";
  }
  // Refused (no terminal): what it was to own is closed all the same.
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int before = open_descriptors();
  EXPECT_THROW(TerminalDisplay(TerminalDevice{pipe_ends[0], pipe_ends[1], "xterm-256color", true, true}),
               CouldNot);
  EXPECT_FALSE(is_open(pipe_ends[0]));
  EXPECT_FALSE(is_open(pipe_ends[1]));
  EXPECT_EQ(open_descriptors(), before - 2);
}

TEST_F(TerminalDisplayTest, TheTextScreenStaysOnTheNormalScreen) {
  console.set_graphics_mode();
  display.present(console);
  console.set_text_mode();
  // Not presented, so the text reaches the terminal when start mode is restored.
  console.print_line("Error in Lexi deck");
  console.restore_start_mode();
  const std::string output = pty.drain();
  const auto left = output.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos) << "the alternate screen is left";
  // The search starts where the alternate screen is left, since text painted before that point
  // would vanish with it.
  const auto text = output.find("Error in Lexi deck", left);
  EXPECT_NE(text, std::string::npos) << "and the text written after it";
  console.end_of_program();
  termios after{};
  ::tcgetattr(pty.slave(), &after);
  EXPECT_TRUE(testing::same_modes(after, original_modes));
}

// True when a select-graphic-rendition sequence in `text` sets `parameter` (1 bold, 5 blink,
// 33 brown foreground...), alone or among others.
bool sets_rendition(const std::string& text, int parameter) {
  for (auto at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 2)) {
    // Finds the first byte after the digits and semicolons. If it is not m, the sequence does
    // something else, such as moving the cursor, and is passed over.
    const auto end = text.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || text[end] != 'm') continue;
    std::string_view params(text.data() + at + 2, end - at - 2);
    while (!params.empty()) {
      const auto semicolon = params.find(';');
      // Compares whole parameters: in 1;33 both 1 and 33 match, but 3 does not. For the last one
      // the semicolon position is npos, and substr then takes all that is left.
      if (params.substr(0, semicolon) == std::to_string(parameter)) return true;
      // Must come before the step below: npos + 1 is 0, so nothing would be removed and the loop
      // would not end.
      if (semicolon == std::string_view::npos) break;
      params.remove_prefix(semicolon + 1);
    }
  }
  return false;
}

TEST(TerminalDisplayColours, BrightAsBoldWithEightAndBlinkingText) {
  Pty pty;
  TerminalDisplay display(TerminalDevice{pty.slave(), pty.slave(), "xterm"});
  // The checks below look for plain parameters. With 256 colours a foreground can be sent as
  // 38;5;11, whose 5 would be taken for blinking.
  ASSERT_EQ(display.capabilities().colours, 8);
  SystemClock clock;
  Console console(display, clock);
  console.set_graphics_mode();
  console.set_colour(14);  // yellow: brown made bright
  console.print_text("Y");
  display.present(console);
  const std::string graphics = pty.drain();
  // The cut also drops the m before the Y, so the sequence next to the letter is unfinished and
  // does not count. Bold and brown must be set in earlier ones.
  const std::string before_y = graphics.substr(0, graphics.find("mY"));
  EXPECT_TRUE(sets_rendition(before_y, 1)) << "bold";
  EXPECT_TRUE(sets_rendition(before_y, 33)) << "brown";

  console.set_text_mode();
  // 16 for blinking plus 7, light grey.
  console.set_colour(16 + 7, 0);
  console.print_text("B");
  display.present(console);
  const std::string text = pty.drain();
  // The letter, not the B of a character set choice (Esc ( B).
  EXPECT_TRUE(sets_rendition(text.substr(0, text.find("mB")), 5)) << "blinking";
}

TEST(TerminalDisplayHangUp, EndsTheWaitInsteadOfSpinning) {
  // A hung-up terminal cannot be used again, so each mode gets a new one, with its own display and
  // console.
  for (const bool graphics : {false, true}) {
    Pty pty;
    TerminalDisplay display(TerminalDevice{pty.slave(), pty.slave(), "xterm-256color"});
    SystemClock clock;
    Console console(display, clock);
    if (graphics) console.set_graphics_mode();
    display.present(console);
    // From here on the slave side is reported ready at once although no byte will ever come, so a
    // wait that just tried again would spin until its deadline.
    pty.hang_up();
    KeyQueue keys;
    try {
      display.wait_until(std::chrono::steady_clock::now() + 2s, keys);
      // Reached when the wait returns normally. The failure is recorded without ending the test,
      // so the other mode still runs.
      ADD_FAILURE() << "the wait went on; " << (graphics ? "graphics mode" : "start mode");
    } catch (const EndRequested& end) {
      EXPECT_EQ(end.exit_status(), 1) << "a hung-up terminal ends the program with status 1";
      // Zero because the end was noticed at the terminal itself and not brought by a signal.
      EXPECT_EQ(end.signal_number(), 0);
    }
  }
}

TEST(TerminalDisplayHangUp, IsNoticedAtAScansPresents) {
  // A long dictionary scan presents without polling; with SIGHUP ignored only the terminal
  // itself says that it has gone.
  Pty pty;
  TerminalDisplay display(TerminalDevice{pty.slave(), pty.slave(), "xterm-256color"});
  SystemClock clock;
  Console console(display, clock);
  console.set_graphics_mode();
  display.present(console);
  pty.hang_up();
  // Changes the picture, since a present with nothing new sends nothing.
  console.draw_line(1, 300, 640, 300);
  EXPECT_THROW(display.present(console), EndRequested);
}

TEST(TerminalDisplayOpen, RefusesWhatIsNoTerminalAndAnUnknownTypeAtTheFullScreen) {
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // The null device opens and accepts writes but is no terminal, and the constructor must refuse
  // it.
  EXPECT_THROW(TerminalDisplay(TerminalDevice{null_fd, null_fd, "xterm"}), std::runtime_error);
  ::close(null_fd);
  // Start mode needs no terminal description; the full screen does.
  Pty pty;
  // The constructor accepts the unknown type; the error waits until graphics mode is asked for.
  TerminalDisplay display(TerminalDevice{pty.slave(), pty.slave(), "no-such-terminal-type"});
  SystemClock clock;
  Console console(display, clock);
  pty.type("k");
  // Shows that keys can be read in start mode although the type is unknown.
  EXPECT_EQ(console.wait_for_key(), "k");
  try {
    console.set_graphics_mode();
    ADD_FAILURE() << "an unknown terminal type was accepted";
  } catch (const EndRequested& end) {
    EXPECT_EQ(end.exit_status(), 1);
    // The message must name the type that was refused and the package to install, as it is what
    // tells the user how to go on.
    EXPECT_NE(end.message().find("'no-such-terminal-type' is not known"), std::string::npos);
    EXPECT_NE(end.message().find("install ncurses-term"), std::string::npos) << end.message();
  }
}

}  // namespace
}  // namespace lexideck::console::terminal
