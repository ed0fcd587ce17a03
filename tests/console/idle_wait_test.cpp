// The idle wait and the animation: the colour sequence, one line per poll, typed-ahead keys,
// the pacing of the steps into frames, and the random generator behind the lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console_fixture.hpp"

namespace lexideck::console {
namespace {

using headless::idle;
using headless::key;
using headless::ScriptSpent;

// The headless display, recording at every poll the colour and pixel row of the line that the
// step before the poll drew.
class RecordingDisplay final : public Display {
 public:
  explicit RecordingDisplay(headless::KeyScript keys) : inner(std::move(keys)) {}

  headless::HeadlessDisplay inner;
  // Neither pointer is owned. The console needs the display to be built first, so start() fills
  // both in afterwards; pump_keys follows them unchecked, so no poll may come earlier.
  const Console* console = nullptr;
  const double* line_y = nullptr;
  std::vector<int> colours;
  std::vector<int> rows;
  Clock::duration present_cost{};  // how long a present takes, on the fake clock

  void mode_changed(const Console& c, Mode previous) override { inner.mode_changed(c, previous); }
  void present(const Console& c) override {
    inner.present(c);
    // The time is added before present returns, so the console finds it gone at its next look at
    // the clock.
    inner.clock().advance(present_cost);
  }
  void pump_keys(KeyQueue& keys) override {
    // Polls follow the drawing, so the foreground is still the colour of the line just drawn. The
    // height is rounded to a pixel row as the drawing does it; the test of the line positions
    // reads the last line back from the row noted here.
    colours.push_back(console->foreground());
    rows.push_back(int(std::nearbyint(*line_y)));
    inner.pump_keys(keys);
  }
  void wait_until(Clock::time_point deadline, KeyQueue& keys) override {
    inner.wait_until(deadline, keys);
  }
  void discard_pending_input() override { inner.discard_pending_input(); }
  void bell() override { inner.bell(); }
  void program_ended(const Console& c) override { inner.program_ended(c); }
};

class IdleWait : public ::testing::Test {
 protected:
  // Builds the display, then the console on it and its fake clock, then links the two for
  // recording. Graphics mode comes last but is needed, as an animation step fails in text mode.
  // The counter and height are left alone.
  void start(headless::KeyScript keys) {
    display = std::make_unique<RecordingDisplay>(std::move(keys));
    console = std::make_unique<Console>(*display, display->inner.clock());
    display->console = console.get();
    display->line_y = &line_y;
    console->set_graphics_mode();
  }

  // Leaves a picture of the screen when a test fails, while the console still exists. A picture
  // that cannot be written is only reported, so that it does not hide the failure itself. The
  // console is null if the test never called start().
  void TearDown() override {
    if (HasFailure() && console) {
      std::filesystem::create_directories(LEXIDECK_FAILED_SCREENS);
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      try {
        headless::write_png(*console, std::string(LEXIDECK_FAILED_SCREENS) + "/IdleWait." +
                                          info->name() + ".png");
      } catch (const CouldNot& why) {
        std::cerr << "no screen left: " << why.what() << "\n";
      }
    }
  }

  // The colours of count lines beginning at from, wrapping from 15 to 1: from 1, i = 14 gives 15
  // and i = 15 gives 1 again.
  static std::vector<int> sequence(int from, int count) {
    std::vector<int> colours;
    for (int i = 0; i < count; ++i) colours.push_back((from - 1 + i) % 15 + 1);
    return colours;
  }

  std::unique_ptr<RecordingDisplay> display;
  // Declared after the display so that it is destroyed first: it was built on a reference to the
  // display and to its clock.
  std::unique_ptr<Console> console;
  int colour_counter = 0;
  double line_y = 0;
};

TEST_F(IdleWait, ColoursRunFrom1To15AndRoundAgain) {
  // Each poll, empty or not, follows one line: 34 empty polls and the key make 35 lines. That is
  // twice round the 15 colours and 5 more, so the counter ends at 5.
  start({idle(34), key("x")});
  EXPECT_EQ(console->idle_wait(colour_counter, line_y), "x");
  EXPECT_EQ(display->colours, sequence(1, 35));
  EXPECT_EQ(colour_counter, 5);
  EXPECT_EQ(console->foreground(), 5) << "left at the colour of the last line";
}

TEST_F(IdleWait, CounterGoesBackTo0AfterColour15) {
  start({idle(14), key("x")});
  console->idle_wait(colour_counter, line_y);
  EXPECT_EQ(display->colours.back(), 15);
  // The 15th line is also the last here, so the counter is wrapped before the key is returned and
  // not at the start of the next wait.
  EXPECT_EQ(colour_counter, 0);
}

TEST_F(IdleWait, SequenceRunsOnWhenTheCallerDoesNotReset) {
  // Four lines up to the first key and two up to the second; the counter carries over, so the
  // second wait begins at colour 5.
  start({idle(3), key("6"), idle(1), key("7")});
  EXPECT_EQ(console->idle_wait(colour_counter, line_y), "6");
  EXPECT_EQ(console->idle_wait(colour_counter, line_y), "7");
  EXPECT_EQ(display->colours, sequence(1, 6));
}

TEST_F(IdleWait, ResetByTheCallerStartsAgainAtColour1) {
  start({idle(3), key("a"), idle(1), key("b")});
  console->idle_wait(colour_counter, line_y);
  colour_counter = 0;
  console->idle_wait(colour_counter, line_y);
  EXPECT_EQ(display->colours, (std::vector<int>{1, 2, 3, 4, 1, 2}));
}

TEST_F(IdleWait, KeyAlreadyWaitingStillDrawsOneLine) {
  start({});
  console->key_queue().push("q");
  EXPECT_EQ(console->idle_wait(colour_counter, line_y), "q");
  EXPECT_EQ(display->colours, (std::vector<int>{1}));
  int lit_rows = 0;
  // A line crosses nearly the whole width, so one column is enough to count the lines: a single
  // lit row means a single line.
  for (int y = 0; y < kScreenHeight; ++y) lit_rows += console->screen().pixel(100, y) != 0;
  EXPECT_EQ(lit_rows, 1);
}

TEST_F(IdleWait, TypedAheadKeysAreTakenInOrderByTheNextWaits) {
  start({});
  const std::vector<std::string> typed{"1", "\r", extended_key(kScanRight), "\x1b"};
  for (const auto& k : typed) console->key_queue().push(k);
  // The script is empty, so a wait that polled once more after its key would throw ScriptSpent as
  // soon as the queue had run dry.
  for (const auto& k : typed) EXPECT_EQ(console->idle_wait(colour_counter, line_y), k);
  EXPECT_EQ(display->colours.size(), typed.size()) << "one line for each wait";
}

TEST_F(IdleWait, LinesLieOnPixelRows300To450AndSpanPixels1To639) {
  // 3001 lines fall on the 151 allowed rows, so later ones cover earlier ones; only the last is
  // sure to be seen whole.
  start({idle(3000), key("x")});
  console->idle_wait(colour_counter, line_y);
  for (std::size_t i = 0; i < display->rows.size(); ++i) {
    ASSERT_GE(display->rows[i], 300);
    ASSERT_LE(display->rows[i], 450);
  }
  const Screen& screen = console->screen();
  for (int y = 0; y < kScreenHeight; ++y) {
    EXPECT_EQ(screen.pixel(0, y), 0) << "pixel 0 is never drawn";
    if (y < 300 || y > 450) {
      ASSERT_EQ(screen.pixel(320, y), 0) << y;
    }
  }
  // The last line is on top of the pile.
  const auto last = screen.pixel_row(display->rows.back());
  for (int x = 1; x < kScreenWidth; ++x) ASSERT_EQ(last[std::size_t(x)], display->colours.back());
}

TEST_F(IdleWait, SpentScriptEndsTheWait) {
  start({idle(2)});
  EXPECT_THROW(console->idle_wait(colour_counter, line_y), ScriptSpent);
  // The third line is drawn before the poll that finds the script spent, so it counts although the
  // wait ends by an exception.
  EXPECT_EQ(display->colours.size(), 3u);
}

TEST_F(IdleWait, StepsArePacedIntoFrames) {
  // Two full batches, then 9 steps (8 empty polls and the key) that fill no third one and so bring
  // neither a present nor a wait.
  start({idle(kIdleStepsPerFrame * 2 + 8), key("x")});
  const auto t0 = display->inner.clock().now();
  console->idle_wait(colour_counter, line_y);
  EXPECT_EQ(display->inner.presents(), 2) << "one present after each full batch";
  const auto& waits = display->inner.waits();
  ASSERT_EQ(waits.size(), 2u);
  EXPECT_EQ(waits[0], t0 + kIdleFramePeriod);
  // The second deadline is reckoned from the first, not from the time the batch ended, so small
  // delays do not add up.
  EXPECT_EQ(waits[1], t0 + 2 * kIdleFramePeriod);
}

TEST_F(IdleWait, ASecondOfWaitingTakesAThousandStepsAndAboutSixtyFrames) {
  // The key's own poll is the last step, so exactly kIdleStepsPerSecond steps are taken. The
  // bounds are loose because a last batch that is not full passes without a wait.
  start({idle(kIdleStepsPerSecond - 1), key("x")});
  const auto t0 = display->inner.clock().now();
  console->idle_wait(colour_counter, line_y);
  const double seconds =
      std::chrono::duration<double>(display->inner.clock().now() - t0).count();
  EXPECT_NEAR(seconds, 1.0, 0.05) << "on the fake clock";
  EXPECT_GE(display->inner.presents(), 55);
  EXPECT_LE(display->inner.presents(), 65);
}

TEST_F(IdleWait, SlowDisplayDoesNotCauseABurstOfCatchUp) {
  start({idle(kIdleStepsPerFrame * 10), key("x")});
  // Far longer than a frame. Deadlines kept on a fixed grid from the start would soon all lie in
  // the past, and the waits would return at once to catch up. They must move with the late frames,
  // which puts them about 200 ms apart.
  display->present_cost = std::chrono::milliseconds(200);
  console->idle_wait(colour_counter, line_y);
  const auto& waits = display->inner.waits();
  ASSERT_GE(waits.size(), 9u);
  for (std::size_t i = 1; i < waits.size(); ++i) {
    EXPECT_GE(waits[i] - waits[i - 1], std::chrono::milliseconds(150))
        << "each frame waits for its own deadline, none is skipped at once";
  }
}

TEST_F(IdleWait, ScanStepsAreNotPacedAndPresentAtMostOncePerFrame) {
  start({});
  for (int i = 0; i < 1000; ++i) {
    console->animation_step(colour_counter, line_y);
    // Wrapping the counter is the caller's task with animation_step; idle_wait does it by itself.
    if (colour_counter == 15) colour_counter = 0;
  }
  EXPECT_TRUE(display->inner.waits().empty()) << "a scan never sleeps";
  EXPECT_EQ(display->inner.polls(), 0) << "and never polls";
  EXPECT_EQ(display->inner.presents(), 1) << "the clock did not move: one frame";
  display->inner.clock().advance(kFramePeriod);
  // The clock is not looked at on every step, so it takes up to kStepsPerClockCheck steps until
  // the frame that has passed is noticed and presented.
  for (int i = 0; i < kStepsPerClockCheck; ++i) {
    console->animation_step(colour_counter, line_y);
    if (colour_counter == 15) colour_counter = 0;
  }
  EXPECT_EQ(display->inner.presents(), 2);
}

TEST_F(IdleWait, ScanPresentsByTimeWhateverTheNumberOfEntries) {
  start({});
  console->animation_step(colour_counter, line_y);
  EXPECT_EQ(display->inner.presents(), 1) << "the scan's screen shows at its first entry";
  // Entries that take 5 ms each to read: about a frame's worth of presents in 100 ms.
  for (int i = 0; i < 20; ++i) {
    display->inner.clock().advance(std::chrono::milliseconds(5));
    console->animation_step(colour_counter, line_y);
    if (colour_counter == 15) colour_counter = 0;
  }
  EXPECT_GE(display->inner.presents(), 5);
  EXPECT_LE(display->inner.presents(), 7) << "at most one present a frame";
}

// A clock that moves on by a tick at every look, as if each took that long.
class TickingClock final : public Clock {
 public:
  explicit TickingClock(duration tick) : tick_(tick) {}
  // Each call returns a time one tick later than the one before, so two clocks with the same tick
  // agree only if they were read equally often.
  time_point now() const override { return now_ += tick_; }
  double seconds_since_midnight() const override { return 0; }

 private:
  duration tick_;
  // Mutable because now() is const in Clock but has to move the time on.
  mutable time_point now_{};
};

// A run of scan lines is as many steps one at a time, each followed by the wrap at 15: the same
// lines, counter, height, colour, stamps and presents. The clock moves at each look, slowly (the
// looks grow rare and the presents fall within long runs) or fast (a look every step).
TEST(AnimationSteps, AreAsManyStepsOneAtATime) {
  using std::chrono::microseconds;
  constexpr auto kLongestRun = std::uint64_t(kStepsPerClockCheck);
  struct Case {
    int colour_counter;
    std::uint64_t lines;
    Clock::duration tick;
  };
  // The cases cover no line at all, a wrap on the very first line (14, 1), one full round of
  // colours, and lengths one below, at and one above the longest run, where splitting into runs
  // could lose or repeat a step.
  for (const Case c : {Case{0, 0, microseconds(400)}, Case{0, 1, microseconds(400)},
                       Case{14, 1, microseconds(400)}, Case{3, 15, microseconds(400)},
                       Case{0, kLongestRun - 1, microseconds(400)},
                       Case{5, kLongestRun, microseconds(400)},
                       Case{7, kLongestRun + 1, microseconds(400)}, Case{14, 5000, microseconds(400)},
                       Case{0, 100000, microseconds(400)}, Case{0, 100000, microseconds(3)},
                       Case{9, 3000, microseconds(5000)}}) {
    SCOPED_TRACE(testing::Message() << c.colour_counter << ", " << c.lines << ", "
                                    << c.tick.count());
    // Each console has its own display and clock, so the presents and clock looks of one cannot
    // show up in the counts of the other.
    headless::HeadlessDisplay single_display;
    headless::HeadlessDisplay run_display;
    TickingClock single_clock(c.tick);
    TickingClock run_clock(c.tick);
    Console single(single_display, single_clock);
    Console run(run_display, run_clock);
    int counter[2] = {c.colour_counter, c.colour_counter};
    double line_y[2] = {0, 0};
    for (Console* console : {&single, &run}) {
      console->set_graphics_mode();
      // The same seed makes both draw their lines at the same heights; without it the pixels could
      // not be compared.
      console->seed_random(4321.5);
    }
    for (std::uint64_t i = 0; i < c.lines; ++i) {
      single.animation_step(counter[0], line_y[0]);
      if (counter[0] == 15) counter[0] = 0;
    }
    // Taken before the run: a screen held meanwhile sees its lines too.
    const Screen& run_screen = run.screen();
    run.animation_steps(c.lines, counter[1], line_y[1]);
    EXPECT_EQ(counter[1], counter[0]);
    EXPECT_EQ(line_y[1], line_y[0]);
    EXPECT_EQ(run.foreground(), single.foreground());
    EXPECT_EQ(run_display.presents(), single_display.presents());
    // These two calls move the clocks on as well, but by one tick each, so the comparison still
    // holds.
    EXPECT_EQ(run_clock.now(), single_clock.now()) << "as many looks at the clock";
    EXPECT_EQ(run_screen.generation(), single.screen().generation());
    const auto a = run_screen.pixels();
    const auto b = single.screen().pixels();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
    // Equal next values show that the run drew as many random numbers as the single steps did,
    // which equal pixels alone would not prove for lines that were covered later.
    EXPECT_EQ(run.random(), single.random()) << "and the generator goes on alike";
  }
}

TEST(AnimationSteps, FailWhereAStepFails) {
  // A counter of 15 asks for colour 16; text mode has no lines. Either fails at the first step,
  // with the counter where that step left it.
  for (const bool text_mode : {false, true}) {
    SCOPED_TRACE(text_mode);
    headless::HeadlessDisplay display;
    Console console(display, display.clock());
    if (text_mode) {
      console.set_text_mode();
    } else {
      console.set_graphics_mode();
    }
    // Three lines are asked for below, yet the counter may rise by one only: it is raised before
    // the colour is set and the line drawn, and nothing follows the failure.
    int colour_counter = text_mode ? 0 : 15;
    double line_y = 0;
    EXPECT_TRUE(illegal_function_call([&] { console.animation_steps(3, colour_counter, line_y); }));
    EXPECT_EQ(colour_counter, text_mode ? 1 : 16);
  }
}

TEST_F(IdleWait, AnimationStepWithoutResetAfter15IsAnIllegalColour) {
  // Callers reset the counter at 15; a counter of 15 handed back in asks for colour 16.
  start({});
  colour_counter = 15;
  EXPECT_TRUE(illegal_function_call([&] { console->animation_step(colour_counter, line_y); }));
}

TEST_F(IdleWait, WaitForKeyDrawsNothingAndEndsWithTheScript) {
  start({idle(5), key("k")});
  EXPECT_EQ(console->wait_for_key(), "k");
  // The display notes a colour at every poll, drawn line or not, so the size of the list serves as
  // a count of polls here.
  EXPECT_EQ(display->colours.size(), 6u) << "six polls";
  for (int y = 0; y < kScreenHeight; ++y) ASSERT_EQ(console->screen().pixel(320, y), 0);
  EXPECT_GE(display->inner.presents(), 1);
  EXPECT_THROW(console->wait_for_key(), ScriptSpent);
}

TEST_F(IdleWait, DiscardDropsTypedAheadKeysOnly) {
  // The script's key has not reached the queue when the discard comes, so it must still arrive;
  // only "a" and "b" are lost.
  start({idle(1), key("z")});
  console->key_queue().push("a");
  console->key_queue().push("b");
  console->discard_pending_keys();
  EXPECT_TRUE(console->key_queue().empty());
  EXPECT_EQ(console->wait_for_key(), "z");
}

TEST_F(IdleWait, PauseLetsTimePassAndKeepsKeys) {
  start({});
  console->key_queue().push("a");
  const auto t0 = display->inner.clock().now();
  console->pause(std::chrono::milliseconds(300));
  // A pause may run over its time but not fall short of it.
  EXPECT_GE(display->inner.clock().now() - t0, std::chrono::milliseconds(300));
  EXPECT_EQ(console->poll_key(), "a");
}

TEST_F(IdleWait, RandomIsRepeatableFromASeedAndInRange) {
  start({});
  auto draw = [&](double seed) {
    console->seed_random(seed);
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i) values.push_back(console->random());
    return values;
  };
  const auto a = draw(45296.78);
  EXPECT_EQ(draw(45296.78), a);
  // Both seeds hold 4529678 whole hundredths and give the same series; the next one, 45296.79,
  // holds 4529679 and must differ.
  EXPECT_EQ(draw(45296.781), a) << "only the hundredths count";
  EXPECT_NE(draw(45296.79), a);
  double sum = 0;
  for (const double v : draw(1.0)) {
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    sum += v;
  }
  // The mean of 1000 even draws strays by about 0.009, so 0.05 is a wide margin, and the fixed
  // seed makes the result the same in each run.
  EXPECT_NEAR(sum / 1000, 0.5, 0.05);
  // Negative, not-a-number and huge seeds must be taken without an exception; C++ leaves a plain
  // conversion of the last two to an integer undefined.
  for (const double odd : {-1.0, std::nan(""), 1e300}) EXPECT_NO_THROW(console->seed_random(odd));
}

}  // namespace
}  // namespace lexideck::console
