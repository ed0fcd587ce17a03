// The console operations and their rules.
#include "console/console.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <memory>
#include <span>

#include "console/line_rows.hpp"
#include "failure.hpp"

namespace lexideck::console {
namespace {

// Raised with the caller's step, so each refused argument has its own location in a report.
[[noreturn]] void illegal_function_call(RaisingStep where = RaisingStep::here()) {
  throw Failure(FailureNumber::kIllegalFunctionCall, where);
}

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kHome = 11;
constexpr std::uint8_t kClearViewport = 12;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kCursorRight = 28;
constexpr std::uint8_t kCursorLeft = 29;
constexpr std::uint8_t kCursorUp = 30;
constexpr std::uint8_t kCursorDown = 31;
constexpr int kTabWidth = 8;
constexpr int kPendingWrapColumn = kColumns + 1;

// A line whose rounded coordinates all lie within this bound is walked exactly in 64-bit
// integers: the walk's largest product, 2 * d_minor * (m - start), stays below 2^62.
constexpr double kExactLineLimit = 0x1p29;

// Where the screen clips the animation line from x 1 to 640.
constexpr int kLineFirstPixel = 1;
constexpr int kLineLastPixel = kScreenWidth - 1;

// The colours of consecutive scan lines: the line after counter c has colour kColourCycle[c].
constexpr auto kColourCycle = [] {
  std::array<std::uint8_t, 15 + kStepsPerClockCheck> cycle{};
  for (std::size_t i = 0; i < cycle.size(); ++i) cycle[i] = static_cast<std::uint8_t>(i % 15 + 1);
  return cycle;
}();

// floor(numerator / denominator) for a positive denominator.
std::int64_t floor_div(std::int64_t numerator, std::int64_t denominator) {
  std::int64_t quotient = numerator / denominator;
  if (numerator % denominator != 0 && numerator < 0) --quotient;
  return quotient;
}

}  // namespace

Console::Console(Display& display, Clock& clock)
    : display_(display),
      clock_(clock) {}

// --- Modes and colours ---

void Console::change_mode(Mode to) {
  const Mode previous = mode_;
  mode_ = to;
  // Graphics mode has rows 26 to 30, which the other modes lack: a cursor left there would
  // print outside the text cells.
  cursor_row_ = std::min(cursor_row_, rows());
  screen_.touch_all();
  display_.mode_changed(*this, previous);
}

void Console::set_graphics_mode() {
  if (mode_ == Mode::graphics) return;
  screen_.fill_pixels(0);
  cursor_row_ = 1;
  cursor_column_ = 1;
  foreground_ = 15;
  background_ = 0;
  change_mode(Mode::graphics);
}

void Console::set_text_mode() {
  if (mode_ == Mode::text) return;
  screen_.fill_cells(1, kTextRows, TextCell{32, 7, 0});
  cursor_row_ = 1;
  cursor_column_ = 1;
  foreground_ = 7;
  background_ = 0;
  change_mode(Mode::text);
}

void Console::restore_start_mode() {
  // The model keeps the last screen: a display may leave it standing on the terminal.
  if (mode_ == Mode::start) return;
  change_mode(Mode::start);
}

void Console::clear_screen() {
  if (mode_ == Mode::graphics) {
    screen_.fill_pixels(0);
  } else {
    screen_.fill_cells(1, kTextRows, blank_cell());
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void Console::set_colour(int foreground) {
  const int highest = mode_ == Mode::graphics ? 15 : 31;
  if (foreground < 0 || foreground > highest) illegal_function_call();
  foreground_ = foreground;
}

void Console::set_colour(int foreground, int background) {
  if (mode_ == Mode::graphics) illegal_function_call();
  if (foreground < 0 || foreground > 31) illegal_function_call();
  if (background < 0 || background > 15) illegal_function_call();
  foreground_ = foreground;
  background_ = background & 7;  // the high bit of a background has no effect
}

void Console::move_cursor(int row, int column) {
  if (row < 1 || row > rows()) illegal_function_call();
  if (column < 1 || column > kColumns) illegal_function_call();
  cursor_row_ = row;
  cursor_column_ = column;
}

TextCell Console::blank_cell() const {
  return TextCell{32, static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
}

// --- Printing ---

void Console::print_text(std::string_view text) { print_item(text); }

void Console::print_line(std::string_view text) {
  print_item(text);
  end_of_line();
}

void Console::print_number(std::int64_t value) {
  // The magnitude through an unsigned type, so the most negative value prints too.
  const std::uint64_t magnitude =
      value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : std::uint64_t(value);
  std::string item = value < 0 ? "-" : " ";
  item += std::to_string(magnitude);
  item += ' ';
  print_item(item);
}

void Console::print_item(std::string_view item) {
  const auto room = static_cast<std::size_t>(kColumns - (cursor_column_ - 1));
  if (item.size() > room && cursor_column_ != 1) end_of_line();
  for (const char byte : item) {
    const auto code = static_cast<std::uint8_t>(byte);
    switch (code) {
      case kBell:
        display_.bell();
        break;
      case kTab:
        do {
          put_glyph(' ');
        } while ((cursor_column_ - 1) % kTabWidth != 0);
        break;
      case kLineFeed:
      case kCarriageReturn:
        end_of_line();
        break;
      case kHome:
        cursor_row_ = 1;
        cursor_column_ = 1;
        break;
      case kClearViewport:
        clear_viewport();
        cursor_row_ = 1;
        cursor_column_ = 1;
        break;
      // The cursor keys' codes move the cursor; it stays on the screen and never scrolls it.
      case kCursorRight:
        if (cursor_column_ < kColumns) ++cursor_column_;
        break;
      case kCursorLeft:
        if (cursor_column_ > 1) --cursor_column_;
        break;
      case kCursorUp:
        if (cursor_row_ > 1) --cursor_row_;
        break;
      case kCursorDown:
        if (cursor_row_ < viewport_bottom()) ++cursor_row_;
        break;
      default:
        put_glyph(code);
        break;
    }
  }
}

void Console::put_glyph(std::uint8_t code) {
  if (cursor_column_ == kPendingWrapColumn) end_of_line();
  if (mode_ == Mode::graphics) {
    screen_.draw_glyph(cursor_row_, cursor_column_, code, static_cast<std::uint8_t>(foreground_));
  } else {
    screen_.put_cell(cursor_row_, cursor_column_,
                     TextCell{code, static_cast<std::uint8_t>(foreground_),
                              static_cast<std::uint8_t>(background_)});
  }
  ++cursor_column_;  // to 81 at most: the wrap waits for the next glyph or end of line
}

void Console::end_of_line() {
  cursor_column_ = 1;
  line_feed();
}

void Console::line_feed() {
  // The last screen row lies outside the viewport; a line end there acts as on the viewport's
  // bottom row, and the cursor goes back into the viewport.
  if (cursor_row_ >= viewport_bottom()) {
    scroll_viewport();
    cursor_row_ = viewport_bottom();
  } else {
    ++cursor_row_;
  }
}

void Console::scroll_viewport() {
  if (mode_ == Mode::graphics) {
    screen_.scroll_graphics_rows(1, viewport_bottom());
  } else {
    screen_.scroll_text_rows(1, viewport_bottom(), blank_cell());
  }
}

void Console::clear_viewport() {
  if (mode_ == Mode::graphics) {
    screen_.fill_pixel_rows(0, viewport_bottom() * kCellHeight, 0);
  } else {
    screen_.fill_cells(1, viewport_bottom(), blank_cell());
  }
}

void Console::write_teletype(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto code = static_cast<std::uint8_t>(byte);
    if (code == kCarriageReturn) {
      cursor_column_ = 1;
    } else if (code == kLineFeed) {
      line_feed();
    } else {
      put_glyph(code);
    }
  }
}

// --- Lines ---

void Console::draw_line(double x1, double y1, double x2, double y2) {
  if (mode_ != Mode::graphics) illegal_function_call();
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
    illegal_function_call();
  }
  // Whole pixel coordinates, kept as doubles: every finite line is drawn, however far its ends
  // lie, and only its part on the screen is converted to integers.
  double ax = round_half_even(x1);
  double ay = round_half_even(y1);
  double bx = round_half_even(x2);
  double by = round_half_even(y2);
  const auto colour = static_cast<std::uint8_t>(foreground_);
  constexpr double kMaxX = kScreenWidth - 1;
  constexpr double kMaxY = kScreenHeight - 1;

  if (ay == by) {
    if (ay < 0 || ay > kMaxY) return;
    const double from = std::max(std::min(ax, bx), 0.0);
    const double to = std::min(std::max(ax, bx), kMaxX);
    if (from <= to) screen_.fill_span(int(ay), int(from), int(to), colour);
    return;
  }

  // Walk the major axis over its part on the screen; the other coordinate is the line's value
  // there rounded (halves upward). Walking from the lower end makes both directions of a line
  // give the same pixels. Differences are taken of halves, which cannot overflow.
  const bool x_major = std::fabs(bx / 2 - ax / 2) >= std::fabs(by / 2 - ay / 2);
  if (!x_major) {
    std::swap(ax, ay);
    std::swap(bx, by);
  }
  if (bx < ax) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const double major_max = x_major ? kMaxX : kMaxY;
  const double minor_max = x_major ? kMaxY : kMaxX;
  const double from = std::max(ax, 0.0);
  const double to = std::min(bx, major_max);
  if (from > to) return;
  const auto plot = [&](int m, double minor) {
    if (minor < 0 || minor > minor_max) return;
    if (x_major) {
      screen_.set_pixel(m, int(minor), colour);
    } else {
      screen_.set_pixel(int(minor), m, colour);
    }
  };

  if (std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by)}) <= kExactLineLimit) {
    const auto start_major = std::int64_t(ax);
    const auto start_minor = std::int64_t(ay);
    const std::int64_t d_major = std::int64_t(bx) - start_major;
    const std::int64_t d_minor = std::int64_t(by) - start_minor;
    for (int m = int(from); m <= int(to); ++m) {
      plot(m, double(start_minor + floor_div(2 * d_minor * (m - start_major) + d_major, 2 * d_major)));
    }
    return;
  }
  // Ends far off the screen: the line's value where it enters the screen, then the same rounding
  // in floating point. Exact to within the precision of the far ends' coordinates.
  const double slope = (by / 2 - ay / 2) / (bx / 2 - ax / 2);
  const double at_from = ay + (from - ax) * slope;
  for (int m = int(from); m <= int(to); ++m) plot(m, std::floor(at_from + (m - from) * slope + 0.5));
}

// --- Keyboard ---

std::string Console::poll_key() {
  display_.pump_keys(keys_);
  return keys_.pop();
}

void Console::discard_pending_keys() {
  display_.discard_pending_input();
  keys_.clear();
}

std::string Console::wait_for_key() {
  for (;;) {
    display_.present(*this);
    std::string key = poll_key();
    if (!key.empty()) return key;
    display_.wait_until(clock_.now() + kFramePeriod, keys_);
  }
}

void Console::pause(Clock::duration length) {
  const Clock::time_point deadline = clock_.now() + length;
  display_.present(*this);
  while (clock_.now() < deadline) display_.wait_until(deadline, keys_);
}

// --- Random numbers ---

double Console::random() {
  // The top 53 bits as a fraction: every value in [0, 1) a double can hold at that spacing.
  return random_fraction(generator_());
}

void Console::seed_random(double seconds) {
  std::uint64_t hundredths = 0;
  if (std::isfinite(seconds) && seconds > 0) {
    hundredths = static_cast<std::uint64_t>(std::llround(std::min(seconds, 1e15) * 100.0));
  }
  generator_.seed(hundredths);
}

// --- Shared routines ---

void Console::clear_work_area() {
  const std::string blanks(kColumns, ' ');
  for (int row = kWorkAreaFirstRow; row <= kWorkAreaLastRow; ++row) {
    move_cursor(row, 1);
    print_line(blanks);
  }
}

void Console::step(int& colour_counter, double& line_y) {
  ++colour_counter;
  set_colour(colour_counter);
  line_y = line_height(random());
  // draw_line(1, line_y, 640, line_y) without the general walk: pixels 1 to 639 of the row.
  if (mode_ != Mode::graphics) illegal_function_call();
  screen_.fill_span(int(round_half_even(line_y)), kLineFirstPixel, kLineLastPixel,
                    static_cast<std::uint8_t>(foreground_));
}

void Console::animation_step(int& colour_counter, double& line_y) {
  step(colour_counter, line_y);
  count_scan_steps(1);
}

void Console::count_scan_steps(int steps) {
  // A scan draws a line per entry at full speed; the display sees the burst at its frame rate,
  // however long an entry takes to read. The clock is looked at about every tenth of a frame:
  // from the first step of a scan, and every step while entries are slow, but only every few
  // thousand steps while they are many and short (a look is not free).
  steps_since_clock_check_ += steps;
  if (steps_since_clock_check_ < scan_clock_interval_) return;
  steps_since_clock_check_ = 0;
  const Clock::time_point now = clock_.now();
  const Clock::duration since = now - last_scan_clock_check_;
  last_scan_clock_check_ = now;
  if (since < kFramePeriod / 20 && scan_clock_interval_ < kStepsPerClockCheck) {
    scan_clock_interval_ *= 2;
  } else if (since > kFramePeriod / 5 && scan_clock_interval_ > 1) {
    scan_clock_interval_ /= 2;
  }
  if (now < next_scan_present_) return;
  display_.present(*this);
  next_scan_present_ = now + kFramePeriod;
}

void Console::animation_steps(std::uint64_t count, int& colour_counter, double& line_y) {
  if (mode_ != Mode::graphics || colour_counter < 0 || colour_counter > 14) {
    // Where a step fails, it fails as it does alone, and no later step is taken.
    for (; count > 0; --count) {
      animation_step(colour_counter, line_y);
      if (colour_counter == 15) colour_counter = 0;
    }
    return;
  }
  // In runs that end where animation_step would look at the clock, so the presents fall on the
  // same steps.
  while (count > 0) {
    const auto run = static_cast<int>(
        std::min<std::uint64_t>(count, std::uint64_t(scan_clock_interval_ - steps_since_clock_check_)));
    draw_scan_lines(std::size_t(run), colour_counter, line_y);
    colour_counter = (colour_counter + run) % 15;
    count -= std::uint64_t(run);
    count_scan_steps(run);
  }
}

void Console::draw_scan_lines(std::size_t count, int colour_counter, double& line_y) {
  // The steps of draw_line for a line from x 1 to 640 at a height line_height gives, whose
  // colour is the counter's next one, taken for a whole run at once: every line is
  // horizontal, on the screen and within pixels 1 to 639, so only the last on each row shows.
  assert(0 < count && count <= std::size_t(kStepsPerClockCheck));
  if (!scan_words_) scan_words_ = std::make_unique<std::uint64_t[]>(kStepsPerClockCheck);
  const std::span<std::uint64_t> words(scan_words_.get(), count);
  generator_.draw_words(words, vector_path_);
  std::array<RowLine, kLineRowCount> last;
  const std::size_t rows = last_line_of_each_row(words, last, vector_path_);
  std::array<Screen::RunSpan, kLineRowCount> spans;
  for (std::size_t k = 0; k < rows; ++k) {
    spans[k] = {last[k].y, kColourCycle[std::size_t(colour_counter) + last[k].line], last[k].line};
  }
  screen_.fill_run_spans(std::span(spans).first(rows), kLineFirstPixel, kLineLastPixel, count);
  foreground_ = kColourCycle[std::size_t(colour_counter) + count - 1];
  line_y = line_height(random_fraction(RandomGenerator::temper(words.back())));
}

std::string Console::idle_wait(int& colour_counter, double& line_y) {
  // Each step draws one line and polls once; steps run in batches of a frame's worth, with a
  // present and a sleep after each batch, so waiting costs almost nothing.
  Clock::time_point now = clock_.now();
  // The scan that may follow presents from its first step.
  scan_clock_interval_ = 1;
  steps_since_clock_check_ = 0;
  if (next_idle_frame_ < now) next_idle_frame_ = now;
  for (;;) {
    for (int i = 0; i < kIdleStepsPerFrame; ++i) {
      step(colour_counter, line_y);
      std::string key = poll_key();
      if (colour_counter == 15) colour_counter = 0;
      if (!key.empty()) return key;
    }
    display_.present(*this);
    next_idle_frame_ += kIdleFramePeriod;
    now = clock_.now();
    // After a long stall start afresh rather than run a burst of batches to catch up.
    if (next_idle_frame_ + kIdleFramePeriod < now) next_idle_frame_ = now;
    display_.wait_until(next_idle_frame_, keys_);
  }
}

// --- End ---

void Console::end_of_program() { display_.program_ended(*this); }

}  // namespace lexideck::console
