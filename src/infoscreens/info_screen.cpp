// The information screen.
#include "infoscreens/info_screen.hpp"

#include <string>

namespace lexideck::infoscreens {
namespace {

// Draws a fixed page in three colour blocks, waits for one key and goes back to the menu. Text is
// placed by absolute row and column, so the blocks don't depend on each other's cursor position.
// The key is stored in the session state but does not affect where the program goes next.
constexpr int kNameColour = 3;
constexpr int kAddressColour = 7;
constexpr int kMemoryColour = 4;
constexpr int kMemoryColumn = 40;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

}  // namespace

app::NextScreen info_screen(app::Session& session) {
  app::AppState& state = session.state;
  console::Console& console = session.console;
  console.clear_work_area();

  console.set_colour(kNameColour);
  console.move_cursor(6, 1);
  console.print_line(blanks(30) + "LexiDeck ver 1.0");
  console.move_cursor(8, 1);
  console.print_line(blanks(37) + "by");
  console.move_cursor(10, 1);
  console.print_line(blanks(32) + "ORVANEX-LABS");

  console.set_colour(kAddressColour);
  console.move_cursor(13, 1);
  console.print_line("ORVANEX-LABS");
  console.move_cursor(14, 1);
  console.print_line("Tarrow Street 4");
  console.move_cursor(15, 1);
  console.print_line("Quellenburg");
  console.move_cursor(16, 1);
  console.print_line("Veldoria (europe)");

  console.set_colour(kMemoryColour);
  // Rows 13 and 15 already hold address text on the left; starting at column 40 leaves it
  // standing.
  console.move_cursor(13, kMemoryColumn);
  console.print_line(blanks(12) + "Free memory : ");
  console.move_cursor(15, kMemoryColumn);
  // Printed without ending the line, so the figure and its unit follow on the same row.
  console.print_text(blanks(11));
  console.print_number(session.platform.free_memory());
  console.print_line("bytes");

  console.set_colour(kAddressColour);
  // The wait starts its colour sequence from zero.
  state.colour_counter = 0;
  state.key = console.idle_wait(state.colour_counter, state.line_y);
  console.clear_work_area();
  return {app::ScreenName::main_menu};
}

}  // namespace lexideck::infoscreens
