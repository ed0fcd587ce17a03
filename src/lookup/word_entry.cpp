// Word entry and confirmation.
#include "lookup/word_entry.hpp"

#include <string>

#include "console/key_queue.hpp"
#include "datafiles/data_files.hpp"

namespace lexideck::lookup {
namespace {

constexpr int kHeadingRow = 6;
constexpr int kEntryRow = 8;
constexpr int kConfirmationRow = 10;
// The first letter's echo lands right after "Enter word :" and one blank.
constexpr int kEchoColumnBefore = 13;

constexpr int kHeadingColour = 4;
constexpr int kPromptColour = 7;
constexpr int kLetterColour = 1;
// The key after the last letter that can be typed ends the word unstored.
constexpr int kMaxLetters = int(datafiles::kTypedLetters);

const std::string kEsc = console::ordinary_key(console::kKeyEsc);
const std::string kEnter = console::ordinary_key(console::kKeyEnter);

app::NextScreen confirmation(app::Session& session, int direction) {
  app::AppState& state = session.state;
  console::Console& console = session.console;
  console.set_colour(kPromptColour);
  console.move_cursor(kConfirmationRow, 1);
  console.print_line("Is This correct ? y/n");
  // Slot 30 is never written, so a word ended by its 30th key keeps 29 letters.
  for (int slot = 1; slot <= state.typed_count; ++slot) state.search_word += state.letters[slot];
  state.colour_counter = 0;
  for (;;) {
    state.key = console.idle_wait(state.colour_counter, state.line_y);
    if (state.key == "y" || state.key == "Y") return {app::ScreenName::dictionary_search};
    if (state.key == "n" || state.key == "N") {
      state.search_word.clear();
      return {app::ScreenName::word_entry, direction};
    }
  }
}

}  // namespace

app::NextScreen word_entry(app::Session& session, int direction) {
  app::AppState& state = session.state;
  console::Console& console = session.console;
  const bool first_to_second = direction == 1;
  state.dictionary_file = first_to_second ? state.dictionary_1to2 : state.dictionary_2to1;
  console.clear_work_area();
  state.typed_count = 0;

  console.set_colour(kHeadingColour);
  console.move_cursor(kHeadingRow, 1);
  console.print_text(first_to_second ? state.language1 : state.language2);
  console.print_text(" to ");
  console.print_line(first_to_second ? state.language2 : state.language1);
  console.set_colour(kPromptColour);
  console.move_cursor(kEntryRow, 1);
  console.print_line("Enter word :");
  console.set_colour(kLetterColour);
  state.colour_counter = 0;

  for (;;) {
    state.key = console.idle_wait(state.colour_counter, state.line_y);
    if (state.key == kEsc) return {app::ScreenName::reset_and_menu};
    if (state.key == kEnter) break;
    ++state.typed_count;
    if (state.typed_count > kMaxLetters) break;  // this key is neither echoed nor stored
    console.set_colour(kLetterColour);
    console.move_cursor(kEntryRow, kEchoColumnBefore + state.typed_count);
    console.print_line(state.key);
    state.letters[state.typed_count] = state.key;
  }
  return confirmation(session, direction);
}

}  // namespace lexideck::lookup
