// The handlers behind the restore: exit, terminate and signals.
#include "console/terminal/terminal_restore.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "console/end_request.hpp"

namespace lexideck::console::terminal {
namespace {

constexpr std::size_t kLeaveCapacity = 1024;

// Nothing can go on after these; the end signals (console/end_request.hpp) are watched here too
// unless the program watches them itself.
constexpr std::array kCrashSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Everything a signal handler reads lives here, set up before the handlers can see it.
struct RestoreState {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  termios saved{};
  char leave[kLeaveCapacity] = {};
  volatile sig_atomic_t leave_length = 0;
  volatile sig_atomic_t continued = 0;  // stopped and continued since last asked
};

RestoreState state;
bool handlers_installed = false;
std::array<struct sigaction, NSIG> previous_actions{};
std::terminate_handler previous_terminate = nullptr;

// A stack for the handlers, so a crash from a stack overflow still restores. Fixed size: the
// value of SIGSTKSZ is no longer a constant.
constexpr std::size_t kAlternateStackSize = 64 * 1024;
alignas(16) char alternate_stack[kAlternateStackSize];

// Signals blocked while the shared state changes, so a handler never sees half of it.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

void write_leave_sequence() noexcept {
  const std::size_t length = static_cast<std::size_t>(state.leave_length);
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(state.fd, state.leave + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing more to do for it
    done += static_cast<std::size_t>(n);
  }
}

bool is_fault(int signal_number, const siginfo_t* info) {
  const bool fault_signal = signal_number == SIGSEGV || signal_number == SIGBUS ||
                            signal_number == SIGFPE || signal_number == SIGILL ||
                            signal_number == SIGTRAP;
  return fault_signal && info != nullptr && info->si_code > 0;
}

void on_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  restore_terminal_now();
  state.armed = 0;
  // Let the signal take its course with the disposition from before: a fault happens again when
  // the handler returns, any other signal is sent again and arrives when it returns.
  sigaction(signal_number, &previous_actions[std::size_t(signal_number)], nullptr);
  if (!is_fault(signal_number, info)) raise(signal_number);
  errno = saved_errno;
}

// Stopped (Ctrl-Z, or kill -TSTP from outside): the shell gets its terminal back as it left it,
// the process stops as the signal would have stopped it, and once continued it says so, for the
// display to set its modes again. A shell that keeps no modes of its own (dash) would otherwise
// read the program's non-blocking modes as the end of its input and quit.
void on_stop(int) {
  const int saved_errno = errno;
  if (state.armed) {
    write_leave_sequence();
    tcsetattr(state.fd, TCSANOW, &state.saved);
  }
  struct sigaction ours {};
  sigaction(SIGTSTP, nullptr, &ours);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);  // it stops here, and goes on when continued
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  state.continued = 1;
  errno = saved_errno;
}

void on_exit() { restore_terminal_now(); }

[[noreturn]] void on_terminate() {
  // Restore first, so the report of the uncaught exception lands on the normal screen.
  disarm_terminal_restore();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

void install_handlers() {
  if (handlers_installed) return;
  handlers_installed = true;

  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = kAlternateStackSize;
    sigaltstack(&stack, nullptr);
  }

  struct sigaction action {};
  action.sa_sigaction = on_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigfillset(&action.sa_mask);
  const auto watch = [&action](int signal_number) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) != 0) return;
    // Started with the signal ignored (nohup, a background job): it stays ignored.
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) return;
    previous_actions[std::size_t(signal_number)] = old;
    sigaction(signal_number, &action, nullptr);
  };
  for (const int signal_number : kCrashSignals) watch(signal_number);
  // A program that watches its end signals ends through its own cleanup, which restores.
  if (!end_signals_watched()) {
    for (const int signal_number : end_signals()) watch(signal_number);
  }
  struct sigaction old_stop {};
  if (sigaction(SIGTSTP, nullptr, &old_stop) == 0 && (old_stop.sa_flags & SA_SIGINFO) == 0 &&
      old_stop.sa_handler == SIG_DFL) {
    struct sigaction stop {};
    stop.sa_handler = on_stop;
    stop.sa_flags = SA_RESTART;
    sigfillset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, nullptr);
  }
  std::atexit(on_exit);
  previous_terminate = std::set_terminate(on_terminate);
}

}  // namespace

bool arm_terminal_restore(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return false;
  {
    SignalsBlocked blocked;
    state.fd = fd;
    state.saved = modes;
    state.leave_length = 0;
    state.armed = 1;
  }
  install_handlers();
  return true;
}

void set_terminal_leave_sequence(std::string_view sequence) {
  SignalsBlocked blocked;
  const std::size_t length = std::min(sequence.size(), kLeaveCapacity);
  if (length > 0) std::memcpy(state.leave, sequence.data(), length);
  state.leave_length = static_cast<sig_atomic_t>(length);
}

void restore_terminal_now() noexcept {
  if (!state.armed) return;
  write_leave_sequence();
  state.leave_length = 0;
  tcsetattr(state.fd, TCSANOW, &state.saved);
}

void disarm_terminal_restore() noexcept {
  restore_terminal_now();
  state.armed = 0;
}

bool terminal_restore_armed() noexcept { return state.armed != 0; }

bool take_terminal_continued() noexcept {
  if (state.continued == 0) return false;
  state.continued = 0;
  return true;
}

}  // namespace lexideck::console::terminal
