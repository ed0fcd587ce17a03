// The display owner: which display serves which mode, what the window leaves on the standard
// output, and the terminal opened only when it is needed.
#include "app/display_owner.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "console/end_request.hpp"
#include "console/headless/headless_display.hpp"
#include "could_not.hpp"

namespace lexideck::app {
namespace {

using console::Mode;
using console::headless::HeadlessDisplay;
using console::headless::typed;

// Puts headless displays into the terminal and window slots of a DisplayOwner, drives a Console on
// top of it, and reads back what each display recorded. The displays move into the owner with its
// Parts, so a test takes a raw pointer or reference first and uses it only while the owner lives.
// Text screens bound for the standard output go to a callback that records or counts them. The
// tests cover both displays together, the hold of the last screen, a terminal alone, and a
// terminal opened on demand.
struct Owned {
  HeadlessDisplay* terminal = nullptr;
  HeadlessDisplay* window = nullptr;
  std::vector<console::TextCell> written;  // the first cell of each text screen written out
};

TEST(DisplayOwner, TheTerminalServesStartModeAndTheWindowTheRest) {
  Owned seen;
  DisplayOwner::Parts parts;
  // The two scripts hold different keys, so the key that comes back tells which display was
  // polled.
  parts.terminal = std::make_unique<HeadlessDisplay>(typed("k"));
  parts.window = std::make_unique<HeadlessDisplay>(typed("w"));
  // Taken before the move below. Moving the unique_ptr leaves the display at the same address, so
  // the pointer stays good as long as the owner does.
  seen.terminal = static_cast<HeadlessDisplay*>(parts.terminal.get());
  seen.window = static_cast<HeadlessDisplay*>(parts.window.get());
  parts.write_text_screen = [&](const console::Console& c) {
    // The cell is copied inside the callback, so the screen must still hold the text when it is
    // handed over, not the blank one that follows.
    seen.written.push_back(c.screen().cell(1, 1));
  };
  DisplayOwner owner(std::move(parts));
  console::Console console(owner, seen.terminal->clock());

  EXPECT_EQ(console.wait_for_key(), "k") << "a start-up report's key wait reads the terminal";
  console.print_text("\a");
  console.set_graphics_mode();
  EXPECT_EQ(console.wait_for_key(), "w") << "with the window open its keys count";
  console.print_text("\a");
  console.restore_start_mode();
  EXPECT_TRUE(seen.written.empty()) << "a graphics screen is not written out";
  console.set_graphics_mode();
  console.set_text_mode();
  console.set_colour(14, 4);
  console.print_text("L");
  console.restore_start_mode();
  console.end_of_program();

  // One bell was printed before the graphics screen opened and one after, so each display must
  // have rung exactly once.
  EXPECT_EQ(seen.terminal->bells(), 1);
  EXPECT_EQ(seen.window->bells(), 1);
  EXPECT_TRUE(seen.terminal->mode_changes().empty()) << "the terminal keeps its own screen";
  EXPECT_EQ(seen.window->mode_changes(),
            (std::vector<Mode>{Mode::graphics, Mode::start, Mode::graphics, Mode::text, Mode::start}));
  EXPECT_EQ(seen.written, (std::vector<console::TextCell>{{'L', 14, 4}}));
  EXPECT_TRUE(seen.terminal->program_ended()) << "the terminal must be given back";
  EXPECT_TRUE(seen.window->program_ended());
}

// A window that keeps its last screen, as the real one does, and can be closed by the user.
class HoldingWindow final : public console::Display {
 public:
  // Public, so that a test can read the modes and the end recorded here, and borrow its clock.
  HeadlessDisplay inner;
  std::vector<Mode> holds;  // the last mode of each hold
  bool closed_by_user = false;

  void mode_changed(const console::Console& c, Mode previous) override { inner.mode_changed(c, previous); }
  void present(const console::Console& c) override { inner.present(c); }
  void pump_keys(console::KeyQueue& keys) override {
    // Thrown before the inner display is asked, so a closed window ends in EndRequested and never
    // in ScriptSpent.
    if (closed_by_user) throw console::EndRequested::closed();
    inner.pump_keys(keys);
  }
  void wait_until(console::Clock::time_point deadline, console::KeyQueue& keys) override {
    inner.wait_until(deadline, keys);
  }
  void discard_pending_input() override {}
  void bell() override {}
  void program_ended(const console::Console& c) override { inner.program_ended(c); }
  void hold_last_screen(const console::Console&, Mode last_mode) override {
    holds.push_back(last_mode);
  }
};

TEST(DisplayOwner, TheWindowHoldsTheLastScreenOnlyAtTheProgramsOwnEnd) {
  // One way for a run to end, with the holds it must cause. An empty list means that the window
  // was not asked to hold.
  struct Case {
    const char* name;
    bool hold;            // --no-linger: false
    bool closed_by_user;  // the end was asked for
    std::vector<Mode> holds;
  };
  for (const Case& c : {Case{"own end", true, false, {Mode::text}},
                        Case{"--no-linger", false, false, {}},
                        Case{"closed by the user", true, true, {}}}) {
    SCOPED_TRACE(c.name);
    int written = 0;
    DisplayOwner::Parts parts;
    parts.window = std::make_unique<HoldingWindow>();
    auto& window = static_cast<HoldingWindow&>(*parts.window);
    window.closed_by_user = c.closed_by_user;
    parts.write_text_screen = [&](const console::Console&) { ++written; };
    parts.hold_last_screen = c.hold;
    DisplayOwner owner(std::move(parts));
    console::Console console(owner, window.inner.clock());
    console.set_graphics_mode();
    console.set_text_mode();
    try {
      // closed_by_user takes effect only in pump_keys, so without this poll the third case would
      // run just like the first. In the other two cases the empty script ends the poll with
      // ScriptSpent, which is ignored below.
      console.poll_key();
    } catch (const console::EndRequested&) {
      EXPECT_TRUE(c.closed_by_user);
    } catch (const console::headless::ScriptSpent&) {
    }
    console.restore_start_mode();  // as end_program does
    console.end_of_program();
    EXPECT_EQ(window.holds, c.holds);
    EXPECT_EQ(written, 1) << "the text screen reaches the standard output all the same";
    EXPECT_EQ(window.inner.mode_changes().back(), c.holds.empty() ? Mode::start : Mode::text)
        << "a held window is not told of start mode: it stays open";
    EXPECT_TRUE(window.inner.program_ended());
  }
}

// With no window in the parts, the terminal is told of each mode change. In the first test, where
// a window is present, its list stays empty.
TEST(DisplayOwner, WithoutAWindowTheTerminalServesEveryMode) {
  DisplayOwner::Parts parts;
  parts.terminal = std::make_unique<HeadlessDisplay>(typed("x"));
  auto& terminal = static_cast<HeadlessDisplay&>(*parts.terminal);
  DisplayOwner owner(std::move(parts));
  console::Console console(owner, terminal.clock());
  console.set_graphics_mode();
  EXPECT_EQ(console.wait_for_key(), "x");
  console.set_text_mode();
  console.restore_start_mode();
  console.end_of_program();
  EXPECT_EQ(terminal.mode_changes(), (std::vector<Mode>{Mode::graphics, Mode::text, Mode::start}));
  EXPECT_TRUE(terminal.program_ended());
}

TEST(DisplayOwner, OpensTheTerminalOnlyWhenTheGraphicsScreenNeedsIt) {
  for (const bool can_open : {true, false}) {
    SCOPED_TRACE(can_open ? "a terminal" : "none");
    int opened = 0;
    HeadlessDisplay* terminal = nullptr;
    DisplayOwner::Parts parts;
    // Counts each attempt, also one that fails. The raw pointer is kept before ownership passes to
    // the caller, and it stays null when opening throws.
    parts.open_terminal = [&]() -> std::unique_ptr<console::Display> {
      ++opened;
      if (!can_open) throw CouldNot("needs a terminal");
      auto display = std::make_unique<HeadlessDisplay>();
      terminal = display.get();
      return display;
    };
    DisplayOwner owner(std::move(parts));
    // The clock cannot come from the display as in the other tests, because no display exists yet.
    console::FakeClock clock;
    console::Console console(owner, clock);
    // This print and the pause stand outside the try below, so in the case without a terminal an
    // exception from opening one too early would escape and fail the test.
    console.print_text("a start-up report needs no terminal");
    console.pause(console::Clock::duration::zero());
    if (can_open) {
      console.set_graphics_mode();
      ASSERT_NE(terminal, nullptr);
      EXPECT_EQ(terminal->mode_changes(), std::vector<Mode>{Mode::graphics});
    } else {
      // The CouldNot thrown by the opener has to arrive here as an EndRequested with the same text
      // and exit status 1.
      try {
        console.set_graphics_mode();
        ADD_FAILURE() << "went on without a display";
      } catch (const console::EndRequested& end) {
        EXPECT_EQ(end.exit_status(), 1);
        EXPECT_EQ(end.message(), "needs a terminal");
      }
    }
    EXPECT_EQ(opened, 1);
  }
}

}  // namespace
}  // namespace lexideck::app
