// The emulated PC console: screen modes, cursor and colours, the printing rules, line drawing,
// the keyboard poll, the random generator, and the two routines every screen shares,
// `clear_work_area` and `idle_wait`.
//
// Invalid arguments throw Failure 5 ("Illegal function call").
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.hpp"
#include "console/clock.hpp"
#include "console/display.hpp"
#include "console/key_queue.hpp"
#include "console/random.hpp"
#include "console/screen.hpp"

namespace lexideck::console {

// In start mode no display shows the model; the text operations still work on the text cells as
// in text mode (the program writes its start-up report to the standard output instead).
enum class Mode {
  start,     // the terminal's own screen the program was started in; the initial state
  graphics,  // 640x480 pixels in 16 colours, 80x30 text cells over them
  text,      // 80x25 colour text cells
};

// One animation step and one key poll per step: the idle wait's pace.
inline constexpr int kIdleStepsPerSecond = 1000;
// The most frames a display is asked to present in a second.
inline constexpr int kFramesPerSecond = 60;
// Idle steps between two presents.
inline constexpr int kIdleStepsPerFrame = kIdleStepsPerSecond / kFramesPerSecond;
inline constexpr Clock::duration kIdleFramePeriod =
    std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(kIdleStepsPerFrame)) /
    kIdleStepsPerSecond;
inline constexpr Clock::duration kFramePeriod =
    std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) / kFramesPerSecond;
// The most unpaced animation steps between two looks at the clock (a look is not free).
inline constexpr int kStepsPerClockCheck = 4096;

// The work area of the screens: text rows 5 to 16.
inline constexpr int kWorkAreaFirstRow = 5;
inline constexpr int kWorkAreaLastRow = 16;

class Console {
 public:
  Console(Display& display, Clock& clock);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- Modes and colours ---

  void set_graphics_mode();
  void set_text_mode();
  // Puts the screen back into start mode if it is in another, telling the display.
  void restore_start_mode();
  void clear_screen();
  void set_colour(int foreground);
  void set_colour(int foreground, int background);
  void move_cursor(int row, int column);

  // --- Printing ---

  void print_text(std::string_view text);
  void print_line(std::string_view text);
  void print_number(std::int64_t value);
  // Writes bytes the way a teletype would, for reports written outside the printing rules:
  // carriage return to column 1, line feed down a row (scrolling in the viewport), every other
  // byte as its glyph.
  void write_teletype(std::string_view bytes);

  // --- Lines ---

  void draw_line(double x1, double y1, double x2, double y2);

  // --- Keyboard ---

  std::string poll_key();
  // Drops every key typed so far, those still with the display included.
  void discard_pending_keys();
  // Waits for one key, without echo and without animation; presents while it waits.
  std::string wait_for_key();
  // Presents and lets `length` pass; keys typed meanwhile stay queued.
  void pause(Clock::duration length);

  // --- Random numbers ---

  // 0 <= r < 1.
  double random();
  // Seeds from a clock reading in seconds since midnight; only the hundredths count.
  void seed_random(double seconds);

  // --- Shared routines ---

  void clear_work_area();
  void animation_step(int& colour_counter, double& line_y);
  // `count` animation steps, each followed by the wrap of `colour_counter` from 15 to 0: the
  // lines of the entries a dictionary scan passes over. The lines, their random draws, the
  // change stamps and the presents are those of as many calls of animation_step; a counter
  // outside 0 to 14, or a mode other than graphics, fails at the step it fails at there.
  void animation_steps(std::uint64_t count, int& colour_counter, double& line_y);
  std::string idle_wait(int& colour_counter, double& line_y);
  // The loops of a scan's runs of draws: those of `path` where the processor has it, else the
  // next narrower. The widest it has unless a test or a benchmark of each path asks otherwise.
  void set_vector_path(VectorPath path) { vector_path_ = path; }

  // --- Code page ---

  // The page the set's bytes are in: its font draws them, every display shows and types it.
  // Page 437 until the program sets another.
  void set_code_page(const charset::CodePage& page) {
    code_page_ = &page;
    screen_.set_font(Font::for_code_page(page.number()));
  }
  const charset::CodePage& code_page() const { return *code_page_; }

  // --- End ---

  // Tells the display that the program ends.
  void end_of_program();

  // --- Reading the model (displays and tests) ---

  Mode mode() const { return mode_; }
  const Screen& screen() const { return screen_; }
  // The rows of the current mode: 30 in graphics mode, 25 otherwise.
  int rows() const { return mode_ == Mode::graphics ? kGraphicsRows : kTextRows; }
  // The viewport's bottom row: 29 in graphics mode, 24 otherwise (the top is always row 1).
  int viewport_bottom() const { return rows() - 1; }
  int cursor_row() const { return cursor_row_; }
  // 1 to 81; 81 means the row is full and a wrap is pending.
  int cursor_column() const { return cursor_column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  // What a graphics-mode cell shows, see Screen::recover_cell (meaningless in the other modes).
  std::optional<CellGlyph> recover_cell(int row, int column) const {
    return screen_.recover_cell(row, column);
  }
  // The change stamp of a text row of the current mode.
  std::uint64_t row_generation(int row) const {
    return mode_ == Mode::graphics ? screen_.graphics_row_generation(row)
                                   : screen_.text_row_generation(row);
  }

  KeyQueue& key_queue() { return keys_; }
  const KeyQueue& key_queue() const { return keys_; }
  Clock& clock() const { return clock_; }

 private:
  void change_mode(Mode to);
  void print_item(std::string_view item);
  void put_glyph(std::uint8_t code);
  void end_of_line();
  void line_feed();
  void scroll_viewport();
  void clear_viewport();
  void step(int& colour_counter, double& line_y);
  void count_scan_steps(int steps);
  void draw_scan_lines(std::size_t count, int colour_counter, double& line_y);
  TextCell blank_cell() const;

  Display& display_;
  Clock& clock_;
  Screen screen_;
  KeyQueue keys_;
  const charset::CodePage* code_page_ = &charset::default_code_page();
  Mode mode_ = Mode::start;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  RandomGenerator generator_{0};
  VectorPath vector_path_ = console::vector_path();
  // The words of a run of scan lines' draws (kStepsPerClockCheck at most), made at the first.
  std::unique_ptr<std::uint64_t[]> scan_words_;
  Clock::time_point next_idle_frame_{};
  Clock::time_point next_scan_present_{};
  Clock::time_point last_scan_clock_check_{};
  int steps_since_clock_check_ = 0;
  int scan_clock_interval_ = 1;  // scan steps between two looks at the clock
};

}  // namespace lexideck::console
