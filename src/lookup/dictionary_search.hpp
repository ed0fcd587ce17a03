// The dictionary search: reads the chosen dictionary from its start, one animation line per
// entry, stops at the first entry whose word begins with the confirmed word, and shows the
// result (or the not-found text) until a key is pressed.
#pragma once

#include <string_view>

#include "screen_state/session.hpp"
#include "datafiles/data_files.hpp"

namespace lexideck::lookup {

// Shown as the meaning when the scan ends without a match (the trailing blank is part of it).
inline constexpr std::string_view kNotFoundText = "Word not found ";

// Opens `dictionary_file` (a failure here still takes the general route), installs the not-found
// route and scans. Returns search_result on a match; a failure while scanning reaches the
// not-found handler through the driver.
app::NextScreen dictionary_search(app::Session& session);

// Closes the dictionary, shows the word, " means : " and the meaning, waits for a key and
// returns reset_and_menu.
app::NextScreen search_result(app::Session& session);

// The handler of the not-found route: sets the not-found text, lets go of the failure and
// continues at the result.
app::NextScreen not_found_handler(app::Session& session);

// The match rule, shared with lexideck-dict lookup.
using datafiles::entry_matches;

}  // namespace lexideck::lookup
