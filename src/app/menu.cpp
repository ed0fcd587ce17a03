// Start-up, the main menu and the reset after a lookup.
#include "app/menu.hpp"

#include <string>

#include "app/routes.hpp"
#include "charset/code_page.hpp"
#include "datafiles/data_files.hpp"

namespace lexideck::app {
namespace {

// Leads from start-up to the main menu, and back to it after a lookup. Every function works on the
// shared session state and returns the next screen instead of calling it. Start-up has to run
// first, because the menu prints the language names it loads and does not redraw the title or
// frame line.
constexpr int kFrameColour = 1;
constexpr int kTextColour = 7;
constexpr double kFrameY = 50;  // pixel row 50 lies inside text row 4, under the title

void print_direction(console::Console& console, int row, std::string_view number,
                     std::string_view from, std::string_view to) {
  console.move_cursor(row, 1);
  // Four items, so a long first name moves " to " and the second name on by the fit rule.
  console.print_text(std::string("     ") + std::string(number) + " - ");
  // The name is an item of its own; joined to its neighbours it would wrap together with them.
  console.print_text(from);
  console.print_text(" to ");
  console.print_line(to);
}

void print_choice(console::Console& console, int row, std::string_view text) {
  console.move_cursor(row, 1);
  console.print_line(text);
}

// The page the set's files are in: a fifth field of ldeck.dat, after the four the program has
// always read. A file that ends after the fourth (the read finds no field) is page 437, so sets
// made before pages existed start as they did; a field that names no page the program knows is
// an argument out of range, failure 5. Any other failure of the read is the file's own fault.
const charset::CodePage& read_code_page(fieldfile::ChannelTable& channels) {
  std::string field;
  try {
    field = channels.read_field(kConfigurationChannel);
  } catch (const Failure& failure) {
    if (failure.number() != static_cast<int>(FailureNumber::kInputPastEndOfFile)) throw;
    return charset::default_code_page();
  }
  const std::optional<int> number = datafiles::code_page_number(field);
  const charset::CodePage* page = number ? charset::find_code_page(*number) : nullptr;
  if (page == nullptr) throw Failure(FailureNumber::kIllegalFunctionCall);
  return *page;
}

}  // namespace

NextScreen start_up(Session& session) {
  AppState& state = session.state;
  console::Console& console = session.console;
  console.seed_random(console.clock().seconds_since_midnight());
  run_system_command(session, "break off");

  fieldfile::ChannelTable& channels = session.channels;
  channels.open_for_reading(datafiles::kConfigurationFile, kConfigurationChannel);
  state.language1 = channels.read_field(kConfigurationChannel);
  state.language2 = channels.read_field(kConfigurationChannel);
  state.dictionary_1to2 = channels.read_field(kConfigurationChannel);
  state.dictionary_2to1 = channels.read_field(kConfigurationChannel);
  const charset::CodePage& page = read_code_page(channels);
  channels.close_channel(kConfigurationChannel);
  console.set_code_page(page);

  console.set_graphics_mode();
  console.set_colour(kFrameColour);
  console.draw_line(1, kFrameY, 640, kFrameY);
  console.set_colour(kTextColour);
  console.move_cursor(1, 1);
  console.print_text(std::string(15, ' ') + "Lexideck ver.1.0 ");
  console.print_line(kMakersNotice);
  return {ScreenName::main_menu};
}

NextScreen main_menu(Session& session) {
  AppState& state = session.state;
  console::Console& console = session.console;
  console.clear_work_area();
  // Set on every entry, so a route left by an earlier screen does not outlast it.
  state.error_route = ErrorRoute::general;

  console.set_colour(kTextColour);
  print_direction(console, 6, "1", state.language1, state.language2);
  print_direction(console, 8, "2", state.language2, state.language1);
  print_choice(console, 10, "     3 - Help");
  print_choice(console, 12, "     4 - Info");
  print_choice(console, 14, "     5 - End");
  state.colour_counter = 0;

  // Other keys change nothing, not even the colour cycle, which runs on.
  for (;;) {
    state.key = console.idle_wait(state.colour_counter, state.line_y);
    // The number passed on is the direction as printed above: 1 goes from language1 to language2,
    // 2 the other way.
    if (state.key == "1") return {ScreenName::word_entry, 1};
    if (state.key == "2") return {ScreenName::word_entry, 2};
    if (state.key == "3") return {ScreenName::help_page1};
    if (state.key == "4") return {ScreenName::info_screen};
    if (state.key == "5") return {ScreenName::exit_screen};
  }
}

NextScreen reset_and_menu(Session& session) {
  AppState& state = session.state;
  // Only the lookup's own values go; the languages and dictionary names stay, as start_up alone
  // loads them here.
  state.search_word.clear();
  state.typed_count = 0;
  state.meaning.clear();
  state.colour_counter = 0;
  return {ScreenName::main_menu};
}

}  // namespace lexideck::app
