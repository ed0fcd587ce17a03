// The information screen: the program's name and version, the maker's name and address, and the
// free-memory figure. Any key returns to the menu.
#pragma once

#include "screen_state/session.hpp"

namespace lexideck::infoscreens {

// Returns main_menu after a key.
app::NextScreen info_screen(app::Session& session);

}  // namespace lexideck::infoscreens
