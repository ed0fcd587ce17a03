// Gives the terminal back on every way out of the process.
//
// Once armed with a terminal's descriptor, the modes it had then are put back, and the sequence
// that leaves whatever screen state the program set up (the alternate screen, keypad mode, a
// hidden cursor) is written, when the process ends normally (exit), when an exception reaches
// std::terminate, on every signal whose default action ends the process (SIGTERM, SIGHUP,
// SIGPIPE, SIGUSR1, ...: `end_signals()`), and on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT, SIGTRAP, SIGSYS). After restoring, a signal takes its course: the handler that was
// there before, or the default action. Signals that were ignored when arming stay ignored. In a
// process that watches its end signals (console/end_request.hpp) those are left to the watch:
// the program's cleanup restores. A stop (SIGTSTP) restores too, and the terminal is set up
// again by its display once the process is continued.
//
// One terminal per process. The restore is async-signal-safe: it only writes a prepared buffer
// and calls tcsetattr.
#pragma once

#include <string_view>

namespace lexideck::console::terminal {

// Saves the modes of `fd` and arms the restore (installing the handlers on first use). Arming
// again replaces the terminal. False when `fd` is not a terminal.
bool arm_terminal_restore(int fd);

// What to write to leave the screen state in force now; empty when there is none. Longer
// sequences than a kilobyte are cut.
void set_terminal_leave_sequence(std::string_view sequence);

// Writes the leave sequence and puts the saved modes back, now. Safe in a signal handler; does
// nothing when not armed.
void restore_terminal_now() noexcept;

// Restores, then stops: later exits and signals leave the terminal alone.
void disarm_terminal_restore() noexcept;

bool terminal_restore_armed() noexcept;

// On SIGTSTP (unless it was handled or ignored when first armed) the terminal is given back the
// same way before the process stops. True, once, after the process has been stopped and continued
// since the last call: the terminal's modes and screen are the shell's now and must be set again.
bool take_terminal_continued() noexcept;

}  // namespace lexideck::console::terminal
