// The information screen.
#include "infoscreens/info_screen.hpp"

#include <string>

namespace lexideck::infoscreens {
namespace {

constexpr int kNameColour = 3;
constexpr int kAddressColour = 7;
constexpr int kMemoryColour = 4;
constexpr int kMemoryColumn = 40;

std::string blanks(std::size_t count) { return std::string(count, ' '); }

}  // namespace

app::NextScreen info_screen(app::Session& session) {
  app::AppState& state = session.state;
  console::Console& screen = session.console;
  screen.clear_work_area();

  screen.set_colour(kNameColour);
  screen.move_cursor(6, 1);
  screen.print_line(blanks(30) + "LexiDeck ver 1.0");
  screen.move_cursor(8, 1);
  screen.print_line(blanks(37) + "by");
  screen.move_cursor(10, 1);
  screen.print_line(blanks(32) + "ORVANEX-LABS");

  screen.set_colour(kAddressColour);
  screen.move_cursor(13, 1);
  screen.print_line("ORVANEX-LABS");
  screen.move_cursor(14, 1);
  screen.print_line("Tarrow Street 4");
  screen.move_cursor(15, 1);
  screen.print_line("Quellenburg");
  screen.move_cursor(16, 1);
  screen.print_line("Veldoria (europe)");

  screen.set_colour(kMemoryColour);
  screen.move_cursor(13, kMemoryColumn);
  screen.print_line(blanks(12) + "Free memory : ");
  screen.move_cursor(15, kMemoryColumn);
  screen.print_text(blanks(11));
  screen.print_number(session.platform.free_memory());
  screen.print_line("bytes");

  screen.set_colour(kAddressColour);
  state.colour_counter = 0;
  state.key = screen.idle_wait(state.colour_counter, state.line_y);
  screen.clear_work_area();
  return {app::ScreenName::main_menu};
}

}  // namespace lexideck::infoscreens
