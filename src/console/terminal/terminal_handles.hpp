// Owners of what the terminal display holds of the system and of ncurses: the terminal's
// descriptors (some its own, some the process's standard streams, which it must leave open), the
// two streams ncurses reads and writes through, and ncurses' screen. Each lets go of its handle
// once, when it goes, on every way out of the display (a constructor that throws included).
#pragma once

#include <cstdio>
#include <memory>
#include <utility>

// ncurses' screen type, kept out of this header.
struct screen;

namespace lexideck::console::terminal {

// A descriptor of the terminal, closed at the end only when the display opened it itself.
class TerminalDescriptor {
 public:
  TerminalDescriptor() = default;
  TerminalDescriptor(int fd, bool owned) : fd_(fd), owned_(owned && fd >= 0) {}
  TerminalDescriptor(TerminalDescriptor&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}
  TerminalDescriptor& operator=(TerminalDescriptor&& other) noexcept;
  TerminalDescriptor(const TerminalDescriptor&) = delete;
  TerminalDescriptor& operator=(const TerminalDescriptor&) = delete;
  ~TerminalDescriptor();

  int get() const { return fd_; }
  bool owned() const { return owned_; }
  // Hands the descriptor on, no longer closed here.
  int release() {
    owned_ = false;
    return std::exchange(fd_, -1);
  }

 private:
  int fd_ = -1;
  bool owned_ = false;
};

struct StreamCloser {
  void operator()(std::FILE* stream) const;
};
using TerminalStream = std::unique_ptr<std::FILE, StreamCloser>;

// A stream of its own over a copy of `fd` (close-on-exec, above the standard streams), so
// ncurses may close what it was given without closing the terminal. Throws CouldNot.
TerminalStream open_stream(int fd, const char* mode);

struct ScreenDeleter {
  void operator()(::screen* screen) const;
};
// Deleted before the streams it uses: declare it after them.
using CursesScreen = std::unique_ptr<::screen, ScreenDeleter>;

}  // namespace lexideck::console::terminal
