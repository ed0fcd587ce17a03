// lexideck-dict as a process meets a failing world: a full disk and a closed pipe on its standard
// output, and too little memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test_support.hpp"

namespace lexideck::tools {
namespace {

using testing::ScratchDirectory;

struct Ended {
  bool exited = false;
  // Stays -1 when the pipe cannot be made or the child is killed for running late. No exit status
  // or signal number is negative, so a test comparing it then fails.
  int status = -1;  // the exit status, or the signal that ended it
  std::string err;
};

// Reads a descriptor to its end, for at most `seconds`.
std::string read_all(int fd, int seconds) {
  std::string text;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[4096];
  for (;;) {
    // Worked out afresh each round, so output that trickles in cannot push the deadline back. The
    // cast drops fractions, so under 1 ms left counts as 0 and ends the loop. A negative timeout
    // would make poll wait without limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // 0 means every copy of the write end is closed, so callers close their own before reading.
    // Whatever has arrived by then is still returned.
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

// Waits for the child for at most `seconds`, then kills it.
Ended wait_for(pid_t pid, std::string err, int seconds) {
  Ended ended;
  ended.err = std::move(err);
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  // With WNOHANG, waitpid gives 0 while the child still runs, so the loop looks again every 10 ms
  // until the deadline.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "the tool did not end in time";
      return ended;
    }
    ::usleep(10000);
  }
  ended.exited = WIFEXITED(status);
  ended.status = ended.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return ended;
}

// Runs the tool with its standard output on `out_fd`.
Ended run_tool_process(const std::vector<std::string>& args, int out_fd, bool ignore_sigpipe) {
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, 1);
    ::dup2(err_pipe[1], 2);
    ::close(err_pipe[0]);
    ::signal(SIGPIPE, ignore_sigpipe ? SIG_IGN : SIG_DFL);
    // The pointers borrow from `args`, which the child has as its own copy after fork. execv needs
    // the list to end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(LEXIDECK_DICT)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(err_pipe[1]);
  // Read before waiting: a child that filled the pipe with messages would block in its write and
  // never end if nobody emptied it.
  std::string err = read_all(err_pipe[0], 60);
  ::close(err_pipe[0]);
  return wait_for(pid, std::move(err), 60);
}

class ToolProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("ldeck.dat", "English,Dutch,a.dic,a.dic\r\n");
    dir_.write("a.dic", "cat,kat\r\ndog,hond\r\n");
    std::string help;
    for (int i = 0; i < 22; ++i) help += "line\r\n";
    dir_.write("ldeck1.hlp", help);
  }
  ScratchDirectory dir_;
};

TEST_F(ToolProcessTest, AFullDiskIsAWriteError) {
  // Opening /dev/full works, but each write to it fails with ENOSPC, which gives the message
  // expected below.
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dump", dir_.file("a.dic")},
        {"lookup", dir_.file("a.dic"), "cat"},
        {"check", dir_.path()},
        {"--version"},
        {"lookup", "--help"}}) {
    const Ended ended = run_tool_process(args, full, false);
    EXPECT_TRUE(ended.exited) << args[0];
    EXPECT_EQ(ended.status, 2) << args[0];
    EXPECT_EQ(ended.err, "lexideck-dict: write error: No space left on device\n") << args[0];
  }
  ::close(full);
}

TEST_F(ToolProcessTest, AClosedPipeStopsTheOutputAtOnce) {
  // A dictionary whose dump would write far more than a pipe holds.
  std::string big;
  // Each line is 14 bytes plus the digits of its number, about 3.9 MB in all.
  for (int i = 0; i < 200000; ++i) big += "word" + std::to_string(i) + ",meaning\r\n";
  dir_.write("big.dic", big);
  for (const bool ignored : {false, true}) {
    int out_pipe[2];
    ASSERT_EQ(::pipe(out_pipe), 0);
    ::close(out_pipe[0]);
    // The read end is closed before the fork, so no process holds it and the first write already
    // fails. An ignored SIGPIPE stays ignored across execv: the write then returns EPIPE, while
    // the default action kills the tool.
    const Ended ended = run_tool_process({"dump", dir_.file("big.dic")}, out_pipe[1], ignored);
    ::close(out_pipe[1]);
    if (ignored) {
      EXPECT_TRUE(ended.exited);
      EXPECT_EQ(ended.status, 2);
      EXPECT_EQ(ended.err, "lexideck-dict: write error: Broken pipe\n");
    } else {
      EXPECT_FALSE(ended.exited);
      EXPECT_EQ(ended.status, SIGPIPE);
    }
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LEXIDECK_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// This check is nested because a compiler without __has_feature could not parse the call within
// the #elif itself.
#define LEXIDECK_SHADOW_MEMORY 1
#endif
#endif

TEST_F(ToolProcessTest, RunningOutOfMemoryIsAMessageAndStatus2) {
#ifdef LEXIDECK_SHADOW_MEMORY
  GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than the limit leaves";
#else
  // Enough entries that check's key records, or a sorted import's entries, outgrow what the
  // limit leaves.
  std::mt19937 random(3);
  std::string words;
  std::string rows;
  // A line takes 10 bytes in `words` and 9 in `rows`, so the files are 15 MB and 13.5 MB. The
  // fixed seed gives the same unsorted words on each run.
  for (int i = 0; i < 1500000; ++i) {
    std::string word;
    for (int n = 0; n < 6; ++n) word += static_cast<char>('a' + random() % 26);
    words += word + ",x\r\n";
    rows += word + "\tx\n";
  }
  dir_.write("many.dic", words);
  dir_.write("many.tsv", rows);
  words.clear();
  // clear() alone keeps the capacity. Giving the buffers back before the fork keeps them out of
  // the size the child measures.
  words.shrink_to_fit();
  rows.clear();
  rows.shrink_to_fit();

  // The status and standard error of the tool run with only 16 MiB more address space than the
  // test already has.
  const auto run_with_little_memory = [](std::vector<std::string> args) {
    int result[2];
    EXPECT_EQ(::pipe(result), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(result[0]);
      std::ifstream statm("/proc/self/statm");
      long pages = 0;
      statm >> pages;
      // The first number in statm is the whole address space in pages, the same quantity RLIMIT_AS
      // bounds. With 5000 pages of 4096 bytes the limit is 20480000 + 16777216 = 37257216 bytes.
      const rlim_t limit =
          static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
          (rlim_t{16} << 20);
      const rlimit rl{limit, limit};
      ::setrlimit(RLIMIT_AS, &rl);
      // The tool runs inside the forked child, without exec, so the limit never touches the test
      // process.
      const testing::ToolRun run = testing::run_tool_with(std::move(args));
      const std::string report = std::to_string(run.status) + "\n" + run.err;
      // The child then leaves by _exit. If it returned, it would carry on with the test body and
      // remove the scratch directory the parent still uses.
      [[maybe_unused]] const ssize_t written = ::write(result[1], report.data(), report.size());
      ::_exit(0);
    }
    ::close(result[1]);
    const std::string report = read_all(result[0], 60);
    ::close(result[0]);
    const Ended ended = wait_for(pid, "", 60);
    // This shows only that no signal ended the child, which itself exits with 0. The tool's own
    // status is the report's first line.
    EXPECT_TRUE(ended.exited);
    return report;
  };
  EXPECT_EQ(run_with_little_memory({"check", dir_.file("many.dic")}),
            "2\nlexideck-dict check: out of memory: checking the data files could not be "
            "finished\n");
  const std::string import_report = run_with_little_memory(
      {"import", "--sort", "--merge", dir_.file("many.tsv"), dir_.file("sorted.dic")});
  EXPECT_EQ(import_report.substr(0, 2), "2\n") << import_report;
  EXPECT_NE(import_report.find("out of memory"), std::string::npos) << import_report;
  EXPECT_FALSE(std::filesystem::exists(dir_.file("sorted.dic"))) << "nothing is written";
#endif
}

}  // namespace
}  // namespace lexideck::tools
