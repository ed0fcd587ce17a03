// Word entry and its confirmation: the user types the word key by key, Enter (or a 30th key)
// ends it, Esc abandons the lookup, y/Y confirms and n/N starts the entry again.
#pragma once

#include "screen_state/session.hpp"

namespace lexideck::lookup {

// `direction` 1 looks up the first language in the second, 2 the second in the first. Returns
// dictionary_search (with `search_word` and `dictionary_file` set), reset_and_menu on Esc, or
// word_entry again in the same direction on n/N.
app::NextScreen word_entry(app::Session& session, int direction);

}  // namespace lexideck::lookup
