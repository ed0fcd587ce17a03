// The help viewer's two pages.
#include "infoscreens/help_viewer.hpp"

#include <string>

#include "console/key_queue.hpp"
#include "datafiles/data_files.hpp"

namespace lexideck::infoscreens {
namespace {

constexpr int kFirstHelpRow = 6;
constexpr int kLastHelpRow = 16;
constexpr int kHelpColour = 13;
// Page keys are known by the last character of the key string, so the arrows (code 0 and the
// scan code) and the capital letters act alike.
constexpr char kForwardKey = 'M';
constexpr char kBackKey = 'K';

const std::string kEsc = console::ordinary_key(console::kKeyEsc);

// Reads the page's eleven lines from the help channel, each onto its own row.
void show_lines(app::Session& session) {
  app::AppState& state = session.state;
  for (int row = kFirstHelpRow; row <= kLastHelpRow; ++row) {
    session.channels.read_field(app::kHelpChannel, state.help_lines[row]);
    session.console.move_cursor(row, 1);
    session.console.print_line(state.help_lines[row]);
  }
}

// Waits until Esc or the page's own key; every other key starts the colour sequence afresh.
app::NextScreen wait_on_page(app::Session& session, char page_key, app::ScreenName on_page_key) {
  app::AppState& state = session.state;
  for (;;) {
    state.colour_counter = 0;
    state.key = session.console.idle_wait(state.colour_counter, state.line_y);
    if (state.key == kEsc) {
      // On page 2 the channel is closed already; closing it again does nothing.
      session.channels.close_channel(app::kHelpChannel);
      return {app::ScreenName::main_menu};
    }
    if (state.key.back() == page_key) return {on_page_key};
  }
}

}  // namespace

app::NextScreen help_viewer(app::Session& session) {
  session.console.set_colour(kHelpColour);
  session.console.clear_work_area();
  session.channels.open_for_reading(datafiles::kHelpFile, app::kHelpChannel);
  show_lines(session);
  return wait_on_page(session, kForwardKey, app::ScreenName::help_page2);
}

app::NextScreen help_page2(app::Session& session) {
  session.console.set_colour(kHelpColour);
  session.console.clear_work_area();
  show_lines(session);  // reading goes on after page 1's eleven lines
  session.channels.close_channel(app::kHelpChannel);
  return wait_on_page(session, kBackKey, app::ScreenName::help_page1);
}

}  // namespace lexideck::infoscreens
