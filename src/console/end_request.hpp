// How a display tells the program that it must end, and the one watch over the signals that
// would end it.
//
// A display never ends the process itself. When the user closes the window, the terminal hangs
// up or a signal has been recorded, the display throws `EndRequested` from its next present,
// poll or wait; the program's driver catches it, runs its own cleanup (channels, the last text
// screen, the terminal) and then ends as the request says.
//
// The signal handlers only record. Crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS) are not watched here: nothing can go on after them, so the terminal's own
// restore deals with them at once.
#pragma once

#include <chrono>
#include <exception>
#include <span>
#include <string>

namespace lexideck::console {

class EndRequested : public std::exception {
 public:
  // The window's close button: the program ends as at its own end, status 0.
  static EndRequested closed();
  // A signal the watch recorded: after the cleanup the process ends by that signal.
  static EndRequested signalled(int signal_number);
  // The display cannot go on (the terminal hung up): `why` goes to standard error, status 1.
  static EndRequested display_lost(std::string why);

  // The signal to end by after the cleanup; 0 for none.
  int signal_number() const noexcept { return signal_number_; }
  // The exit status when no signal ends the process.
  int exit_status() const noexcept { return exit_status_; }
  // What to tell the user; empty for the endings that need no word.
  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override;

 private:
  EndRequested(int signal_number, int exit_status, std::string message);

  int signal_number_;
  int exit_status_;
  std::string message_;
};

// Every asynchronous signal whose default action ends the process: SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,
// SIGPWR, SIGSTKFLT and the real-time signals. The one list everything that restores or watches
// on them uses.
std::span<const int> end_signals();

// Installs the recording handler on every end signal, except those the process was started
// with ignored (nohup): they stay ignored. Does nothing when already watching.
void watch_end_signals();
// Puts back the dispositions from before `watch_end_signals` and forgets any record.
void stop_watching_end_signals();
bool end_signals_watched() noexcept;

// Called when a second end signal comes while the first is still unanswered (the program is
// stuck where no display looks at the record): it must be async-signal-safe. The process then
// ends by the second signal at once. Null: nothing before that.
void set_end_signal_last_resort(void (*restore)() noexcept) noexcept;

// The signal recorded and not yet taken; 0 when none.
int recorded_end_signal() noexcept;
// Throws `EndRequested::signalled` when a signal is recorded and not yet taken. Displays call
// it at each present, poll and wait. A record is taken once: the cleanup that follows is not
// interrupted by it again.
void throw_if_end_signalled();
// Sleeps until `deadline` (a steady-clock time), looking at the record every tenth of a second:
// the wait of a display that has nothing to read.
void sleep_watching_end_signals(std::chrono::steady_clock::time_point deadline);
// Takes the record: the signal recorded and not yet taken (0 when none). For the driver, which
// ends by a signal that came while no display looked.
int take_end_signal() noexcept;

// Ends the process by `signal_number` with its default action, as if the program had never
// caught it: a parent sees the same status (143 for SIGTERM).
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace lexideck::console
