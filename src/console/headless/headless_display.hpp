// A display for tests: keys come from a script, nothing is paced and nothing sleeps, and a
// poll that finds the script spent ends the run with `ScriptSpent`, so no test can hang.
//
// It records what a test wants to look at (bells, mode changes, presents) and can leave the
// screen behind as a PNG or as text rows.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.hpp"
#include "console/console.hpp"
#include "console/display.hpp"

namespace lexideck::console::headless {

// Thrown by a poll when the script has no key left and none waits in the queue. Deliberately
// not a Failure: the program's error routes must not catch the end of a test.
class ScriptSpent : public std::runtime_error {
 public:
  ScriptSpent() : std::runtime_error("the key script is spent") {}
};

// One entry of a key script: a key string, or a number of polls that find no key.
struct ScriptEntry {
  std::string key;
  int idle_polls = 0;
};

using KeyScript = std::vector<ScriptEntry>;

// A key string as a script entry ("1", "\x1b", extended_key(kScanLeft), ...).
ScriptEntry key(std::string key_string);
// `polls` polls that find nothing before the next entry.
ScriptEntry idle(int polls);
// Each byte of `text` as one ordinary key.
KeyScript typed(std::string_view text);
// Joins scripts: script({key("1")}, typed("house"), {key("\r")}).
KeyScript script(std::initializer_list<KeyScript> parts);

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(KeyScript keys = {});

  // More entries at the end of the script. A key that no keyboard gives throws
  // std::invalid_argument.
  void append(const KeyScript& keys);
  bool script_spent() const { return script_.empty(); }

  // The clock the console should run on; waiting moves it to the deadline at once.
  FakeClock& clock() { return clock_; }

  int bells() const { return bells_; }
  int presents() const { return presents_; }
  int polls() const { return polls_; }
  // The mode after each change, in order.
  const std::vector<Mode>& mode_changes() const { return mode_changes_; }
  bool program_ended() const { return ended_; }
  // The deadline of every wait, in order.
  const std::vector<Clock::time_point>& waits() const { return waits_; }

  void mode_changed(const Console& console, Mode previous) override;
  void present(const Console& console) override;
  void pump_keys(KeyQueue& keys) override;
  void wait_until(Clock::time_point deadline, KeyQueue& keys) override;
  void discard_pending_input() override {}
  void bell() override { ++bells_; }
  void program_ended(const Console& console) override;

 private:
  std::deque<ScriptEntry> script_;
  FakeClock clock_;
  int bells_ = 0;
  int presents_ = 0;
  int polls_ = 0;
  std::vector<Mode> mode_changes_;
  std::vector<Clock::time_point> waits_;
  bool ended_ = false;
};

// What a row shows, as UTF-8: exactly 80 characters, a graphics cell that is not one glyph as
// kNotAGlyph. Rows 1 to 30 in graphics mode, 1 to 25 otherwise.
inline constexpr std::string_view kNotAGlyph = "\xEF\xBF\xBD";  // U+FFFD
std::string text_row(const Console& console, int row);
// The row with trailing blanks removed, for comparisons in tests.
std::string trimmed_row(const Console& console, int row);
std::vector<std::string> text_rows(const Console& console);

// Writes the screen as an RGB PNG. Throws CouldNot, saying why, when that fails.
void write_png(const Console& console, const std::string& path);

}  // namespace lexideck::console::headless
