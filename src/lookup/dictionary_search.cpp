// The dictionary search, its result and the not-found handler.
#include "lookup/dictionary_search.hpp"

namespace lexideck::lookup {
namespace {

constexpr int kLookingRow = 6;
constexpr int kResultRow = 8;
constexpr int kTextColour = 7;

}  // namespace

app::NextScreen dictionary_search(app::Session& session) {
  app::AppState& state = session.state;
  console::Console& console = session.console;
  console.clear_work_area();
  // Taken once before the scan, as the match rule needs it for every entry.
  const std::string_view search_word = state.search_word;
  state.colour_counter = 0;
  console.set_colour(kTextColour);
  console.move_cursor(kLookingRow, 1);
  console.print_line("Looking for word");

  session.channels.open_for_reading(state.dictionary_file, app::kDictionaryChannel);
  state.error_route = app::ErrorRoute::not_found;

  for (;;) {
    // Entries that cannot match are passed over where they lie in the read buffer; each still
    // gets its animation line, as if it had been read.
    const std::uint64_t passed =
        session.channels.skip_entries(app::kDictionaryChannel, search_word);
    for (std::uint64_t i = 0; i < passed; ++i) {
      console.animation_step(state.colour_counter, state.line_y);
      if (state.colour_counter == 15) state.colour_counter = 0;
    }
    console.animation_step(state.colour_counter, state.line_y);
    // Seen in place and copied only when it matches: a scan reads millions of fields.
    const std::string_view entry_word =
        session.channels.read_field_view(app::kDictionaryChannel);
    const bool match = entry_matches(entry_word, search_word);
    if (match) state.entry_word.assign(entry_word);
    const std::string_view meaning = session.channels.read_field_view(app::kDictionaryChannel);
    if (state.colour_counter == 15) state.colour_counter = 0;
    if (match) {
      state.meaning.assign(meaning);
      return {app::ScreenName::search_result};
    }
  }
}

app::NextScreen search_result(app::Session& session) {
  app::AppState& state = session.state;
  console::Console& console = session.console;
  session.channels.close_channel(app::kDictionaryChannel);
  console.set_colour(kTextColour);
  console.move_cursor(kResultRow, 1);
  console.print_text(state.search_word);
  console.print_text(" means : ");
  console.print_line(state.meaning);
  state.colour_counter = 0;
  state.key = console.idle_wait(state.colour_counter, state.line_y);
  return {app::ScreenName::reset_and_menu};
}

app::NextScreen not_found_handler(app::Session& session) {
  session.state.meaning = kNotFoundText;
  session.state.in_handler = false;
  return {app::ScreenName::search_result};
}

}  // namespace lexideck::lookup
