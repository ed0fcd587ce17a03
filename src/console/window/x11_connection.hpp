// The X server connection behind an SDL window, for waiting on it without SDL's own wait.
#pragma once

#include <SDL.h>

namespace lexideck::console::window {

// The file descriptor of the connection to the X server that `window` lives on; -1 when the
// window is not an X11 window (Wayland, SDL's offscreen driver).
int x11_connection_of(SDL_Window* window);

// Sleeps until `connection` has something to read or `milliseconds` have passed (a signal ends
// it sooner).
void wait_readable(int connection, int milliseconds);

}  // namespace lexideck::console::window
