// The end request and the signal watch.
#include "console/end_request.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

namespace lexideck::console {
namespace {

constexpr int kStatusDisplayLost = 1;
constexpr int kSignalStatusBase = 128;

// What the handler touches. `recorded` stays set once a signal came, so that a second one is
// known as such; `taken` says whether a display (or the driver) has acted on it.
volatile sig_atomic_t g_recorded = 0;
volatile sig_atomic_t g_taken = 0;
void (*volatile g_last_resort)() noexcept = nullptr;

bool g_watching = false;
std::array<struct sigaction, NSIG> g_previous{};
std::array<bool, NSIG> g_installed{};

std::vector<int> make_end_signals() {
  std::vector<int> signals{SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                           SIGUSR2, SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO};
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
  // The C library keeps the real-time signals below SIGRTMIN for itself.
  for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) signals.push_back(n);
  return signals;
}

// Ends the process by `signal_number` with its default action; safe in a signal handler.
[[noreturn]] void die_by(int signal_number) noexcept {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  // Only a signal blocked some other way gets here.
  _exit(kSignalStatusBase + signal_number);
}

extern "C" void record_end_signal(int signal_number) {
  if (g_recorded != 0) {
    // The first is still being answered, or nobody looks: the user insists.
    if (auto* restore = g_last_resort) restore();
    die_by(signal_number);
  }
  g_recorded = signal_number;
}

}  // namespace

EndRequested::EndRequested(int signal_number, int exit_status, std::string message)
    : signal_number_(signal_number), exit_status_(exit_status), message_(std::move(message)) {}

EndRequested EndRequested::closed() { return EndRequested(0, 0, {}); }

EndRequested EndRequested::signalled(int signal_number) {
  return EndRequested(signal_number, kSignalStatusBase + signal_number, {});
}

EndRequested EndRequested::display_lost(std::string why) {
  return EndRequested(0, kStatusDisplayLost, std::move(why));
}

const char* EndRequested::what() const noexcept {
  if (!message_.empty()) return message_.c_str();
  return signal_number_ != 0 ? "a signal ends the program" : "the window was closed";
}

std::span<const int> end_signals() {
  static const std::vector<int> signals = make_end_signals();
  return signals;
}

void watch_end_signals() {
  if (g_watching) return;
  g_recorded = 0;
  g_taken = 0;
  struct sigaction action {};
  action.sa_handler = record_end_signal;
  // Reads of files go on across a signal; waits (poll, sleeps) end early all the same.
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  for (const int signal_number : end_signals()) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) != 0) continue;
    if ((old.sa_flags & SA_SIGINFO) == 0 && old.sa_handler == SIG_IGN) continue;
    g_previous[std::size_t(signal_number)] = old;
    g_installed[std::size_t(signal_number)] = sigaction(signal_number, &action, nullptr) == 0;
  }
  g_watching = true;
}

void stop_watching_end_signals() {
  if (!g_watching) return;
  for (const int signal_number : end_signals()) {
    if (!g_installed[std::size_t(signal_number)]) continue;
    sigaction(signal_number, &g_previous[std::size_t(signal_number)], nullptr);
    g_installed[std::size_t(signal_number)] = false;
  }
  g_watching = false;
  g_recorded = 0;
  g_taken = 0;
}

bool end_signals_watched() noexcept { return g_watching; }

void set_end_signal_last_resort(void (*restore)() noexcept) noexcept { g_last_resort = restore; }

int recorded_end_signal() noexcept { return g_taken ? 0 : int(g_recorded); }

int take_end_signal() noexcept {
  const int signal_number = recorded_end_signal();
  if (signal_number != 0) g_taken = 1;
  return signal_number;
}

void throw_if_end_signalled() {
  if (const int signal_number = take_end_signal(); signal_number != 0) {
    throw EndRequested::signalled(signal_number);
  }
}

void sleep_watching_end_signals(std::chrono::steady_clock::time_point deadline) {
  constexpr auto kPiece = std::chrono::milliseconds(100);
  for (;;) {
    throw_if_end_signalled();
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    std::this_thread::sleep_until(std::min(deadline, now + kPiece));
  }
}

void end_by_signal(int signal_number) { die_by(signal_number); }

}  // namespace lexideck::console
