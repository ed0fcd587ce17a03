// The farewell picture.
#include "app/exit_screen.hpp"

#include <string>

#include "app/routes.hpp"

namespace lexideck::app {
namespace {

// Paints the closing text screen in layers: shade over rows 1 to 22, a solid panel on top of it,
// then words whose background is the panel's colour. Each layer overwrites the one before, so the
// order of the steps matters. Afterwards control passes to end_program, whose result is handed
// back to the caller.
constexpr char kDarkShade = '\xB2';       // code 178
constexpr char kFullBlock = '\xDB';       // code 219
constexpr char kLightHorizontal = '\xC4'; // code 196

constexpr int kShadeColour = 1;
constexpr int kPanelColour = 4;
constexpr int kTextColour = 14;
constexpr int kShadeRows = 22;
constexpr int kPanelFirstRow = 4;
constexpr int kPanelLastRow = 18;
// The panel spans columns 20 to 59 (20 + 40 - 1); the text columns further down are fixed to suit
// it.
constexpr int kPanelColumn = 20;
constexpr int kPanelWidth = 40;

void print_at(console::Console& console, int row, int column, std::string_view text) {
  console.move_cursor(row, column);
  console.print_line(text);
}

}  // namespace

NextScreen exit_screen(Session& session) {
  console::Console& console = session.console;
  run_system_command(session, "break on");
  console.clear_screen();
  // With a window, DisplayOwner copies the screen to the standard output only when start mode
  // directly follows text mode.
  console.set_text_mode();

  // A full row and its end of line move down one row only, so the prints fill rows 1 to 22.
  console.set_colour(kShadeColour);
  const std::string shade(console::kColumns, kDarkShade);
  for (int i = 0; i < kShadeRows; ++i) console.print_line(shade);

  console.set_colour(kPanelColour);
  const std::string panel(kPanelWidth, kFullBlock);
  for (int row = kPanelFirstRow; row <= kPanelLastRow; ++row) {
    print_at(console, row, kPanelColumn, panel);
  }

  console.set_colour(kTextColour, kPanelColour);
  print_at(console, 4, 33, "Lexi deck - 1");
  print_at(console, 6, 39, "by");
  print_at(console, 8, 34, "ORVANEX-LABS");
  print_at(console, 10, kPanelColumn, std::string(kPanelWidth, kLightHorizontal));
  print_at(console, 12, 33, "See you later");

  console.move_cursor(23, 1);
  return end_program(session);
}

}  // namespace lexideck::app
