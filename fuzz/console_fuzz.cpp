// Plays random sequences of console operations, arguments in and out of range, and holds the
// console to what must stay true whatever the program does: a refused argument is failure 5
// and nothing else, the cursor stays on the rows and columns of the mode in force, colours stay
// in their ranges, and every reader of the screen works.
//
// Each sequence is played on two consoles. The plain one has its pixels read after every
// operation, so no line stays kept aside there, and draws a scan's lines one step at a time; the
// other draws them as one run. Whenever the other is read, both must show the same screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "console/console.hpp"
#include "console/headless/headless_display.hpp"
#include "console/render.hpp"
#include "failure.hpp"

namespace {

using namespace lexideck;
using console::Mode;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ == size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  // -2 to highest + 2: each value of a range the console checks, and a couple past each end.
  int around(int highest) { return int(byte() % (highest + 5)) - 2; }
  std::string bytes() {
    std::string text;
    for (std::size_t n = byte() % 100; n > 0 && !empty(); --n) text += char(byte());
    return text;
  }
  std::int64_t wide() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = value << 8 | byte();
    return std::int64_t(value);
  }
  // Mostly coordinates near the screen, sometimes any double at all (NaN, infinities, huge).
  double coordinate() {
    switch (byte() % 4) {
      case 0: {
        const std::uint64_t bits = std::uint64_t(wide());
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
      }
      case 1:
        return double(std::int16_t(byte() << 8 | byte())) / 4;
      default:
        return double(byte()) * 3 - 40;
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void check(bool holds) {
  if (!holds) std::abort();
}

void check_state(const console::Console& console) {
  check(console.cursor_row() >= 1 && console.cursor_row() <= console.rows());
  check(console.cursor_column() >= 1 && console.cursor_column() <= console::kColumns + 1);
  check(console.foreground() >= 0 && console.foreground() <= (console.mode() == Mode::graphics ? 15 : 31));
  check(console.background() >= 0 && console.background() <= 7);
}

// True when every colour number is 0 to 15; eight at a time, as the fuzzer's tracing of
// comparisons would make a test per pixel slow.
bool colour_numbers(std::span<const std::uint8_t> colours) {
  std::uint64_t high_bits = 0;
  std::size_t i = 0;
  for (; i + 8 <= colours.size(); i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, colours.data() + i, sizeof eight);
    high_bits |= eight;
  }
  for (; i < colours.size(); ++i) high_bits |= colours[i];
  return (high_bits & 0xF0F0F0F0F0F0F0F0u) == 0;
}

void check_screen(const console::Console& console) {
  check(colour_numbers(console.screen().pixels()));
  for (int row = 1; row <= console::kTextRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::TextCell& cell = console.screen().cell(row, column);
      check(cell.foreground <= 31 && cell.background <= 7);
    }
  }
  check(colour_numbers(console::render_colours(console).colours));
}

bool same_screen(const console::Console& a, const console::Console& b) {
  const auto pa = a.screen().pixels();
  const auto pb = b.screen().pixels();
  return std::equal(pa.begin(), pa.end(), pb.begin(), pb.end());
}

// Plays one operation; true when it read the screen. `runs`: a scan's lines as one run.
bool play(console::headless::HeadlessDisplay& display, console::Console& console, Input& in,
          bool runs) {
  int colour_counter = 0;
  double line_y = 0;
  const int operation = in.byte() % 20;
  switch (operation) {
    case 0: console.set_graphics_mode(); break;
    case 1: console.set_text_mode(); break;
    case 2: console.restore_start_mode(); break;
    case 3: console.clear_screen(); break;
    case 4: console.set_colour(in.around(31)); break;
    case 5: {
      const int foreground = in.around(31);
      console.set_colour(foreground, in.around(15));
      break;
    }
    case 6: {
      const int row = in.around(console::kGraphicsRows);
      console.move_cursor(row, in.around(console::kColumns));
      break;
    }
    case 7: console.print_text(in.bytes()); break;
    case 8: console.print_line(in.bytes()); break;
    case 9: console.print_number(in.wide()); break;
    case 10: console.write_teletype(in.bytes()); break;
    case 11: {
      const double x1 = in.coordinate();
      const double y1 = in.coordinate();
      const double x2 = in.coordinate();
      console.draw_line(x1, y1, x2, in.coordinate());
      break;
    }
    case 12: {
      // The program's own line: across the screen at one height.
      const double y = in.coordinate();
      console.draw_line(1, y, 640, y);
      break;
    }
    case 13: console.clear_work_area(); break;
    case 14: {
      colour_counter = in.byte() % 16;  // 15 asks for colour 16 at the first step
      const int lines = in.byte() % 64;
      const int steps = lines * (lines % 8 == 0 ? 64 : 1);  // also runs past a look at the clock
      if (runs) {
        console.animation_steps(std::uint64_t(steps), colour_counter, line_y);
      } else {
        for (int n = 0; n < steps; ++n) {
          console.animation_step(colour_counter, line_y);
          if (colour_counter == 15) colour_counter = 0;
        }
      }
      break;
    }
    case 15:
      colour_counter = in.byte() % 15;
      display.append({console::headless::idle(in.byte() % 40), console::headless::key("x")});
      check(console.idle_wait(colour_counter, line_y) == "x");
      break;
    case 16: console.pause(console::kFramePeriod); break;
    case 17: {
      const int row = in.around(console::kGraphicsRows);
      (void)console.recover_cell(row, in.around(console::kColumns));
      break;
    }
    case 18: (void)console::headless::text_rows(console); break;
    default: check_screen(console); break;
  }
  return operation >= 16;
}

struct Run {
  console::headless::HeadlessDisplay display;
  console::Console console{display, display.clock()};
  bool runs = false;
  int failure = 0;
  bool read = false;

  void play_one(Input& in) {
    failure = 0;
    read = false;
    try {
      read = play(display, console, in, runs);
    } catch (const Failure& raised) {
      failure = raised.number();
      check(failure == 5);
    }
    check_state(console);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run plain;
  Run kept;
  kept.runs = true;
  plain.console.seed_random(1.0);
  kept.console.seed_random(1.0);
  Input in(data, size);
  while (!in.empty()) {
    Input again = in;
    plain.play_one(in);
    (void)plain.console.screen().pixels();
    kept.play_one(again);
    check(plain.failure == kept.failure);
    check(plain.console.screen().generation() == kept.console.screen().generation());
    check(plain.console.cursor_row() == kept.console.cursor_row() &&
          plain.console.cursor_column() == kept.console.cursor_column());
    if (kept.read) check(same_screen(plain.console, kept.console));
  }
  check(same_screen(plain.console, kept.console));
  return 0;
}
