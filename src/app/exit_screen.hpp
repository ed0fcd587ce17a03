// The exit screen: the farewell picture in the 80x25 text mode, then the program's end with the
// cursor under the picture.
#pragma once

#include "screen_state/session.hpp"

namespace lexideck::app {

// Runs "break on", paints the picture, leaves the cursor at row 23, column 1 and ends the
// program. Returns end.
NextScreen exit_screen(Session& session);

}  // namespace lexideck::app
