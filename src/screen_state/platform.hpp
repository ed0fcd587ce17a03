// The services of the machine the program runs on, behind one small interface so tests control
// them: the break command, the standard output of the start-up report, whether the standard
// streams are terminals, the report's pause and the free-memory figure.
//
// The clock that seeds the random generator and the key wait come through the console.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace lexideck::app {

enum class ScreenName;

class Platform {
 public:
  virtual ~Platform() = default;

  // Hands "break off" or "break on" to the system. The caller has checked the length; the
  // outcome is never looked at. May throw Failure 5 (no interpreter) or 7 (no memory for it).
  virtual void run_command(std::string_view command) = 0;

  // Writes bytes to the process's standard output as they are and flushes them.
  virtual void write_standard_output(std::string_view bytes) = 0;

  // True when both standard input and standard output are terminals.
  virtual bool standard_streams_are_terminals() const = 0;

  // True when standard output is a terminal (not a file or a pipe).
  virtual bool standard_output_is_terminal() const = 0;

  // Lets `length` pass without using the processor.
  virtual void pause(std::chrono::milliseconds length) = 0;

  // Bytes of memory available to the process, as the system reports it.
  virtual std::int64_t free_memory() const = 0;

  // The driver is about to run `screen`: a platform that names the screen somewhere (the web
  // page's title) hears of it here. Nothing by default.
  virtual void screen_entered(ScreenName /*screen*/) {}
};

}  // namespace lexideck::app
