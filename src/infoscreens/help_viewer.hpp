// The two-page help viewer: eleven lines a page from the help file, right arrow (or M) to page 2,
// left arrow (or K) back to page 1, Esc to the menu.
#pragma once

#include "screen_state/session.hpp"

namespace lexideck::infoscreens {

// Opens the help file on its channel, shows its first eleven lines and keeps it open for page 2.
// Returns help_page2 or main_menu.
app::NextScreen help_viewer(app::Session& session);

// Shows the next eleven lines and closes the help file. Returns help_page1 (which reads the file
// afresh) or main_menu.
app::NextScreen help_page2(app::Session& session);

}  // namespace lexideck::infoscreens
