// The signal watch: which signals it takes, that it only records, that ignored signals stay
// ignored, and how the process ends by a signal after all (each ending in a child process).
#include "console/end_request.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>

namespace lexideck::console {
namespace {

bool watched(int signal_number) { return std::ranges::count(end_signals(), signal_number) != 0; }

TEST(EndSignals, AreTheAsynchronousOnesThatEndTheProcess) {
  for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,
                                  SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPWR,
                                  SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
    EXPECT_TRUE(watched(signal_number)) << strsignal(signal_number);
  }
  // Crashes are the terminal restore's at once; these stop, continue or are ignored by default.
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS,
                                  SIGKILL, SIGSTOP, SIGTSTP, SIGCONT, SIGCHLD, SIGWINCH, SIGURG}) {
    EXPECT_FALSE(watched(signal_number)) << strsignal(signal_number);
  }
  const std::set<int> unique(end_signals().begin(), end_signals().end());
  EXPECT_EQ(unique.size(), end_signals().size());
}

TEST(EndSignals, AreOnlyRecordedAndTakenOnce) {
  watch_end_signals();
  for (const int signal_number : end_signals()) {
    SCOPED_TRACE(strsignal(signal_number));
    std::raise(signal_number);  // the process lives on
    EXPECT_EQ(recorded_end_signal(), signal_number);
    try {
      throw_if_end_signalled();
      ADD_FAILURE() << "not acted on";
    } catch (const EndRequested& end) {
      EXPECT_EQ(end.signal_number(), signal_number);
      EXPECT_EQ(end.exit_status(), 128 + signal_number);
    }
    EXPECT_NO_THROW(throw_if_end_signalled()) << "the cleanup that follows goes on";
    stop_watching_end_signals();  // forgets the record, so the next one is a first one
    watch_end_signals();
  }
  stop_watching_end_signals();
  EXPECT_EQ(recorded_end_signal(), 0);
}

TEST(EndSignals, IgnoredOnesStayIgnoredAndOthersComeBack) {
  std::signal(SIGHUP, SIG_IGN);
  watch_end_signals();
  struct sigaction now {};
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN) << "started under nohup, SIGHUP must not end the program";
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_NE(now.sa_handler, SIG_DFL);
  stop_watching_end_signals();
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

int g_last_resort_pipe = -1;
void note_last_resort() noexcept { (void)!::write(g_last_resort_pipe, "r", 1); }

struct ChildEnding {
  const char* name;
  void (*go)();
  int signal_number;      // the child ends by this signal
  bool last_resort_runs;  // and the last resort has run first
};

const ChildEnding kChildEndings[] = {
    {"end_by_signal after the cleanup",
     [] {
       watch_end_signals();
       std::raise(SIGTERM);
       throw_if_end_signalled();
     },
     SIGTERM, false},
    {"a second signal while the first is unanswered",
     [] {
       watch_end_signals();
       std::raise(SIGUSR1);
       std::raise(SIGINT);
     },
     SIGINT, true},
};

TEST(EndSignals, EndTheProcessAsTheSignalWould) {
  for (const ChildEnding& c : kChildEndings) {
    SCOPED_TRACE(c.name);
    int seen[2];
    ASSERT_EQ(::pipe(seen), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(seen[0]);
      g_last_resort_pipe = seen[1];
      set_end_signal_last_resort(note_last_resort);
      try {
        c.go();
      } catch (const EndRequested& end) {
        end_by_signal(end.signal_number());
      }
      ::_exit(90);
    }
    ::close(seen[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    char byte = 0;
    EXPECT_EQ(::read(seen[0], &byte, 1) == 1, c.last_resort_runs);
    ::close(seen[0]);
  }
}

}  // namespace
}  // namespace lexideck::console
