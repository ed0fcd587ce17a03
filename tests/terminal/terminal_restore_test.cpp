// The terminal given back on every way out: each way runs in a child process on a
// pseudo-terminal; the parent checks the modes, the leave sequence and how the child ended.
#include "console/terminal/terminal_restore.hpp"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "pty.hpp"

namespace lexideck::console::terminal {
namespace {

using testing::Pty;

constexpr std::string_view kLeave = "<left the screen>";

enum class Ending { exit_status, signal, abnormal };

struct Way {
  const char* name;
  // Runs in the child once the restore is armed and the terminal is raw; -1: wait for the
  // parent to send `outside_signal`.
  std::function<void()> go;
  int outside_signal = 0;
  Ending ending;
  int expected = 0;  // exit status or signal
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

[[noreturn]] void throw_nobody_catches() { throw std::runtime_error("nobody catches this"); }

// A write to a page that may only be read: a fault the kernel reports, which the sanitizers do
// not catch before it happens (as they would a null pointer).
void crash() {
  const long page = ::sysconf(_SC_PAGESIZE);
  void* memory = ::mmap(nullptr, std::size_t(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  static_cast<volatile char*>(memory)[0] = 1;
}

const Way kWays[] = {
    {"normal exit", [] { std::exit(3); }, 0, Ending::exit_status, 3},
    {"uncaught exception", [] { throw_nobody_catches(); }, 0, Ending::signal, SIGABRT},
    {"abort", [] { std::abort(); }, 0, Ending::signal, SIGABRT},
    {"SIGTERM from outside", nullptr, SIGTERM, Ending::signal, SIGTERM},
    {"SIGHUP from outside", nullptr, SIGHUP, Ending::signal, SIGHUP},
    {"SIGINT from outside", nullptr, SIGINT, Ending::signal, SIGINT},
    {"SIGQUIT from outside", nullptr, SIGQUIT, Ending::signal, SIGQUIT},
    // And every other signal whose default action ends the process.
    {"SIGPIPE from outside", nullptr, SIGPIPE, Ending::signal, SIGPIPE},
    {"SIGUSR1 from outside", nullptr, SIGUSR1, Ending::signal, SIGUSR1},
    {"SIGXCPU from outside", nullptr, SIGXCPU, Ending::signal, SIGXCPU},
    {"SIGALRM from outside", nullptr, SIGALRM, Ending::signal, SIGALRM},
    // Under AddressSanitizer its own report ends the process instead of the signal.
    {"crash", [] { crash(); }, 0, LEXIDECK_SANITIZED ? Ending::abnormal : Ending::signal, SIGSEGV},
};

// A child process with the restore armed on the pseudo-terminal, the terminal raw and a leave
// sequence set, that then runs `then` (which never returns); -1 when it cannot be started.
template <typename Then>
pid_t start_armed_child(Pty& pty, Then then) {
  static_assert(noexcept(then()), "what the child throws must not reach the test framework");
  const termios before = pty.modes();
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGTSTP, SIG_DFL);  // as in a shell's foreground job, whatever ran the test
    // A group of its own under the test's, so the group is never orphaned (the kernel throws
    // stop signals to an orphaned group away, as when the suite runs with no job control).
    ::setpgid(0, 0);
    if (!arm_terminal_restore(pty.slave())) ::_exit(90);
    termios raw = before;
    ::cfmakeraw(&raw);
    ::tcsetattr(pty.slave(), TCSANOW, &raw);
    set_terminal_leave_sequence(kLeave);
    (void)!::write(ready[1], "r", 1);
    then();  // noexcept: what it throws goes to terminate, not to the test framework
    ::_exit(92);
  }
  char byte = 0;
  if (child < 0 || ::read(ready[0], &byte, 1) != 1) return -1;
  ::close(ready[0]);
  ::close(ready[1]);
  return child;
}

class TerminalRestoreWay : public ::testing::TestWithParam<Way> {};

TEST_P(TerminalRestoreWay, ModesAndScreenComeBack) {
  const Way& way = GetParam();
  Pty pty;
  const termios before = pty.modes();
  const pid_t child = start_armed_child(pty, [&way]() noexcept {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (way.go) way.go();
    for (;;) ::pause();
  });
  ASSERT_GT(child, 0);
  if (way.outside_signal != 0) ::kill(child, way.outside_signal);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);

  switch (way.ending) {
    case Ending::exit_status:
      ASSERT_TRUE(WIFEXITED(status)) << status;
      EXPECT_EQ(WEXITSTATUS(status), way.expected);
      break;
    case Ending::signal:
      ASSERT_TRUE(WIFSIGNALED(status)) << "the signal takes its course; status " << status;
      EXPECT_EQ(WTERMSIG(status), way.expected);
      break;
    case Ending::abnormal:
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      break;
  }
  EXPECT_TRUE(testing::same_modes(pty.modes(), before)) << way.name;
  const std::string sent = pty.drain();
  EXPECT_NE(sent.find(kLeave), std::string::npos) << way.name;
  EXPECT_EQ(sent.find(kLeave), sent.rfind(kLeave)) << "left once only: " << way.name;
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, TerminalRestoreWay, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != 0; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(TerminalRestore, AStopGivesTheTerminalBackAndTheContinueIsTold) {
  Pty pty;
  const termios before = pty.modes();
  const pid_t child = start_armed_child(pty, []() noexcept {
    for (int i = 0; i < 1000; ++i) {
      if (take_terminal_continued()) ::_exit(7);
      ::usleep(10000);
    }
    ::_exit(91);
  });
  ASSERT_GT(child, 0);
  ::kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << "the stop takes its course; status " << status;
  EXPECT_TRUE(testing::same_modes(pty.modes(), before)) << "the shell's modes while stopped";
  EXPECT_NE(pty.drain().find(kLeave), std::string::npos) << "and its screen";
  ::kill(child, SIGCONT);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7) << "the display is told to set the terminal up again";
}

TEST(TerminalRestore, DisarmedLeavesTheTerminalAlone) {
  Pty pty;
  ASSERT_TRUE(arm_terminal_restore(pty.slave()));
  set_terminal_leave_sequence(kLeave);
  disarm_terminal_restore();
  EXPECT_FALSE(terminal_restore_armed());
  EXPECT_NE(pty.drain().find(kLeave), std::string::npos);
  restore_terminal_now();
  EXPECT_EQ(pty.drain(), "");
  EXPECT_FALSE(arm_terminal_restore(STDERR_FILENO == -1 ? 0 : ::open("/dev/null", O_RDONLY)))
      << "only a terminal can be armed";
}

}  // namespace
}  // namespace lexideck::console::terminal
