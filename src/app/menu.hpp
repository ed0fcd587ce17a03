// The program's hub: the start-up sequence, the main menu with its dispatch, and the reset that
// ends a lookup.
#pragma once

#include "screen_state/session.hpp"

namespace lexideck::app {

// Seeds the random generator, runs "break off", reads the language pair from the configuration
// file, opens the graphics screen with its title and frame line. Returns main_menu.
NextScreen start_up(Session& session);

// Clears the work area, installs the general route, shows the five choices and waits for one of
// them; any other key leaves the menu as it is and the wait goes on.
NextScreen main_menu(Session& session);

// Empties the lookup's word, count and meaning and restarts the colour cycle. Returns main_menu.
NextScreen reset_and_menu(Session& session);

}  // namespace lexideck::app
