// Letting go of the terminal's descriptors, streams and ncurses screen.
#include "console/terminal/terminal_handles.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <curses.h>

#include "could_not.hpp"

namespace lexideck::console::terminal {

// Hands a descriptor on together with the duty to close it: the source is left at -1 and unowned,
// so two owners never close the same number. open_stream relies on this ownership to close its
// copy if fdopen fails.
TerminalDescriptor& TerminalDescriptor::operator=(TerminalDescriptor&& other) noexcept {
  if (this != &other) {
    if (owned_) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

TerminalDescriptor::~TerminalDescriptor() {
  if (owned_) ::close(fd_);
}

void StreamCloser::operator()(std::FILE* stream) const { std::fclose(stream); }

TerminalStream open_stream(int fd, const char* mode) {
  // Takes the lowest free number from 3 up: with 3 and 4 in use, the copy is 5. A failed call
  // gives -1, which the constructor marks unowned.
  TerminalDescriptor copy(::fcntl(fd, F_DUPFD_CLOEXEC, 3), true);
  if (copy.get() < 0) throw CouldNot(std::string("cannot use the terminal: ") + std::strerror(errno));
  TerminalStream stream(::fdopen(copy.get(), mode));
  if (!stream) throw CouldNot(std::string("cannot use the terminal: ") + std::strerror(errno));
  copy.release();  // the stream closes it now
  return stream;
}

void ScreenDeleter::operator()(::screen* screen) const { delscreen(screen); }

}  // namespace lexideck::console::terminal
