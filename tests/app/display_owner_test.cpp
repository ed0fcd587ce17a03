// The display owner: which display serves which mode, what the window leaves on the standard
// output, and the terminal opened only when it is needed.
#include "app/display_owner.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "console/end_request.hpp"
#include "console/headless/headless_display.hpp"

namespace lexideck::app {
namespace {

using console::Mode;
using console::headless::HeadlessDisplay;
using console::headless::typed;

struct Owned {
  HeadlessDisplay* terminal = nullptr;
  HeadlessDisplay* window = nullptr;
  std::vector<console::TextCell> written;  // the first cell of each text screen written out
};

TEST(DisplayOwner, TheTerminalServesStartModeAndTheWindowTheRest) {
  Owned seen;
  DisplayOwner::Parts parts;
  parts.terminal = std::make_unique<HeadlessDisplay>(typed("k"));
  parts.window = std::make_unique<HeadlessDisplay>(typed("w"));
  seen.terminal = static_cast<HeadlessDisplay*>(parts.terminal.get());
  seen.window = static_cast<HeadlessDisplay*>(parts.window.get());
  parts.write_text_screen = [&](const console::Console& c) {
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

  EXPECT_EQ(seen.terminal->bells(), 1);
  EXPECT_EQ(seen.window->bells(), 1);
  EXPECT_TRUE(seen.terminal->mode_changes().empty()) << "the terminal keeps its own screen";
  EXPECT_EQ(seen.window->mode_changes(),
            (std::vector<Mode>{Mode::graphics, Mode::start, Mode::graphics, Mode::text, Mode::start}));
  EXPECT_EQ(seen.written, (std::vector<console::TextCell>{{'L', 14, 4}}));
  EXPECT_TRUE(seen.terminal->program_ended()) << "the terminal must be given back";
  EXPECT_TRUE(seen.window->program_ended());
}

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
    parts.open_terminal = [&](std::string& why) -> std::unique_ptr<console::Display> {
      ++opened;
      if (!can_open) {
        why = "needs a terminal";
        return nullptr;
      }
      auto display = std::make_unique<HeadlessDisplay>();
      terminal = display.get();
      return display;
    };
    DisplayOwner owner(std::move(parts));
    console::FakeClock clock;
    console::Console console(owner, clock);
    console.print_text("a start-up report needs no terminal");
    console.pause(console::Clock::duration::zero());
    if (can_open) {
      console.set_graphics_mode();
      ASSERT_NE(terminal, nullptr);
      EXPECT_EQ(terminal->mode_changes(), std::vector<Mode>{Mode::graphics});
    } else {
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
