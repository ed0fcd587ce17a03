// Apart from the display's code: Xlib's header defines macros (None, Bool, Status, ...) that
// would reach everything included after it.
#include "console/window/x11_connection.hpp"

#include <SDL_syswm.h>
#include <poll.h>

#include <cerrno>

namespace lexideck::console::window {

int x11_connection_of(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return -1;
  if (info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) return -1;
  // The macro, not XConnectionNumber: SDL loads Xlib itself, the program does not link it.
  return ConnectionNumber(info.info.x11.display);
#else
  (void)window;
  return -1;
#endif
}

void wait_readable(int connection, int milliseconds) {
  pollfd watched{connection, POLLIN, 0};
  // A signal ends the wait early: the caller looks at the recorded signals and the events.
  if (::poll(&watched, 1, milliseconds) < 0 && errno != EINTR) SDL_Delay(Uint32(milliseconds));
}

}  // namespace lexideck::console::window
