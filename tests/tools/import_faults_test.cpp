// import when things go wrong: sources that cannot be read, an import killed while it writes, a
// file system that fills up. Each leaves nothing behind but what was there before, and says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tool_test_support.hpp"
#include "tools/import/temporary_names.hpp"
#include "tools/import/writer.hpp"

namespace lexideck::tools {
namespace {

using testing::run_tool_with;
using testing::ScratchDirectory;
using testing::ToolRun;

TEST(ImportFaultsTest, SourcesThatCannotBeRead) {
  ScratchDirectory dir;
  dir.write("folder.tsv/inside", "x");
  struct Case {
    std::string format;
    std::string source;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"tsv", dir.file("folder.tsv"), dir.file("folder.tsv") + ": is a directory, not a file"},
      {"csv", dir.file("folder.tsv"), dir.file("folder.tsv") + ": is a directory, not a file"},
      {"tsv", "/proc/self/mem", "/proc/self/mem: Input/output error"},  // a read that fails
      {"csv", "/proc/self/mem", "/proc/self/mem: Input/output error"},
  };
  for (const Case& c : cases) {
    const ToolRun run = run_tool_with({"import", "--from", c.format, c.source, dir.file("out.dic")});
    EXPECT_EQ(run.status, 1) << c.source;
    EXPECT_NE(run.err.find(c.message + "; nothing was written"), std::string::npos) << run.err;
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder.tsv"});
  }
}

TEST(ImportFaultsTest, OutputThatIsNoFile) {
  ScratchDirectory dir;
  const auto source = dir.write("words.tsv", "cat\tkat\n");
  const ToolRun run = run_tool_with({"import", "--force", source, "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("/dev/full is not a regular file"), std::string::npos) << run.err;
}

// Runs `work` in a child process and gives its exit status (or 128 + the signal that ended it).
template <typename Work>
int in_child(Work&& work) {
  const pid_t child = ::fork();
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// A file system that fills up: the write fails part way (here a file size limit, which needs no
// small file system of its own and fails the same write calls).
TEST(ImportFaultsTest, AFullFileSystemNamesTheOutput) {
  ScratchDirectory dir;
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "word" + std::to_string(i) + "\tmeaning\n";
  const auto source = dir.write("words.tsv", text);
  dir.write("out.dic", "what was there before\r\n");
  for (const bool force : {false, true}) {
    const int status = in_child([&] {
      struct rlimit limit = {1 << 16, 1 << 16};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, SIG_IGN);
      std::vector<std::string> args = {"import", source, dir.file(force ? "out.dic" : "new.dic")};
      if (force) args.push_back("--force");
      const ToolRun run = run_tool_with(args);
      const std::string expected = "cannot write " + dir.file(force ? "out.dic" : "new.dic") +
                                   ": File too large; nothing was written";
      ::_exit(run.status == 1 && run.err.find(expected) != std::string::npos ? 0 : 1);
    });
    EXPECT_EQ(status, 0) << "force " << force;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.dic", "words.tsv"}));
    EXPECT_EQ(dir.read("out.dic"), "what was there before\r\n");
  }
}

// An import killed while it writes: the child writes more than one buffer's worth, says so
// through a pipe and waits to be killed.
TEST(ImportFaultsTest, AKilledImportLeavesNothing) {
  struct Case {
    TemporaryKind kind;
    int signal;
    bool replace;
  };
  std::vector<Case> cases;
  for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
    for (const bool replace : {false, true}) {
      cases.push_back({TemporaryKind::kUnnamedIfPossible, signal, replace});
      // A named temporary can be removed on every signal but SIGKILL.
      if (signal != SIGKILL) cases.push_back({TemporaryKind::kNamed, signal, replace});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind == TemporaryKind::kNamed ? "named" : "unnamed") +
                 " temporary, signal " + std::to_string(c.signal) +
                 (c.replace ? ", replacing" : ""));
    ScratchDirectory dir;
    dir.write("out.dic", "what was there before\r\n");
    const std::vector<std::string> before = dir.names();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      try {
        DictionaryWriter writer(dir.file(c.replace ? "out.dic" : "new.dic"), c.replace, c.kind);
        if ((c.kind == TemporaryKind::kNamed) == writer.unnamed()) ::_exit(3);
        const std::string meaning(1000, 'm');
        for (int i = 0; i < 5000; ++i) writer.add("word" + std::to_string(i), meaning);
        if (::write(ready[1], "w", 1) != 1) ::_exit(4);
        for (;;) ::pause();
      } catch (...) {
        ::_exit(5);
      }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool wrote = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ::kill(child, c.signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(wrote) << "the child stopped with " << WEXITSTATUS(status);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal);
    EXPECT_EQ(dir.names(), before);
    EXPECT_EQ(dir.read("out.dic"), "what was there before\r\n");
  }
}

// The tool itself, reading its source from a pipe: once more than a buffer of output is written,
// it is killed, and the output directory holds only what it held before.
TEST(ImportFaultsTest, TheToolKilledWhileItImportsLeavesNothing) {
  ::signal(SIGPIPE, SIG_IGN);  // a child that died early must fail the test, not end it
  std::string lines;
  for (int i = 0; i < 40000; ++i) lines += "word" + std::to_string(i) + "\t" + std::string(70, 'm') + "\n";
  for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    ScratchDirectory dir;
    const std::string source = dir.file("words.tsv");
    ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
    dir.write("out.dic", "what was there before\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::execl(LEXIDECK_DICT, "lexideck-dict", "import", "--force", "--from", "tsv",
              source.c_str(), dir.file("out.dic").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int fd = -1;
    for (int attempt = 0; attempt < 1000 && fd < 0; ++attempt) {  // at most ten seconds
      fd = ::open(source.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GE(fd, 0) << "the tool never opened its source";
    ::fcntl(fd, F_SETFL, 0);
    // 3 MB through a pipe of 64 KiB: the tool has read and written most of it when this returns.
    std::string_view rest = lines;
    bool written = true;
    while (!rest.empty() && written) {
      const ssize_t n = ::write(fd, rest.data(), rest.size());
      written = n > 0;
      if (written) rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(fd);
    EXPECT_TRUE(written);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"out.dic", "words.tsv"}));
    EXPECT_EQ(dir.read("out.dic"), "what was there before\r\n");
  }
}

TEST(ImportFaultsTest, TheNamedTemporaryIsTheFallback) {
  ScratchDirectory dir;
  DictionaryWriter writer(dir.file("out.dic"), false, TemporaryKind::kNamed);
  EXPECT_FALSE(writer.unnamed());
  writer.add("cat", "kat");
  EXPECT_EQ(writer.commit().entries, 1u);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out.dic"});
  EXPECT_EQ(dir.read("out.dic"), "cat,kat\r\n");

  DictionaryWriter replacing(dir.file("out.dic"), true, TemporaryKind::kNamed);
  replacing.add("house", "huis");
  replacing.commit();
  EXPECT_EQ(dir.names(), std::vector<std::string>{"out.dic"});
  EXPECT_EQ(dir.read("out.dic"), "house,huis\r\n");
}

// The tool run as a child in `directory`, with open(O_TMPFILE) refused as file systems without
// unnamed files refuse it. Returns the exit status, and how often the unnamed open was refused.
struct FallbackRun {
  int status;
  int refusals;
};
FallbackRun run_without_unnamed_files(const std::string& directory,
                                      const std::vector<std::string>& args) {
  const std::string refusals = directory + "/.refusals";
  ::unlink(refusals.c_str());
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::setenv("LD_PRELOAD", NO_UNNAMED_FILES, 1);
    ::setenv("LEXIDECK_REFUSALS", refusals.c_str(), 1);
    // A sanitizer's runtime wants to be loaded first; the shim needs none of it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>("lexideck-dict")};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(LEXIDECK_DICT, argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ifstream in(refusals);
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  ::unlink(refusals.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), lines};
}

// Where the file system has no unnamed files, the named temporary beside the output is written,
// read back and checked from wherever the tool was started: the output in another directory,
// every word twice (so the check's second reading runs), new or replaced, streamed or merged.
TEST(ImportFaultsTest, WithoutUnnamedFilesAnImportIntoAnotherDirectoryWorks) {
  std::string source;
  for (int i = 0; i < 300; ++i) {
    const std::string word = "word" + std::to_string(i);
    source += word + "\tfirst\n" + word + "\tsecond\n";
  }
  const struct {
    std::vector<std::string> args;
    bool existing;  // fb/g.dic is there before
  } cases[] = {
      {{"import", "s6.tsv", "fb/g.dic"}, false},
      {{"import", "--force", "s6.tsv", "fb/g.dic"}, true},
      {{"import", "--sort", "--merge", "s6.tsv", "fb/g.dic"}, false},
      {{"-C", "fb", "import", "../s6.tsv", "sub/g.dic"}, false},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += arg + " ";
    SCOPED_TRACE(name);
    ScratchDirectory dir;
    dir.write("s6.tsv", source);
    const std::string output = c.args[0] == "-C" ? "fb/sub/g.dic" : "fb/g.dic";
    dir.write(output, c.existing ? "old,oud\r\n" : "");
    if (!c.existing) std::filesystem::remove(dir.file(output));
    const FallbackRun run = run_without_unnamed_files(dir.path(), c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_GT(run.refusals, 0) << "the unnamed open was never tried";
    ASSERT_TRUE(dir.exists(output));
    const std::vector<std::string> fields = testing::fields_of(dir.file(output));
    EXPECT_EQ(fields.size(), c.args[1] == "--sort" ? 600u : 1200u);
    const std::string out_dir = dir.file(output.substr(0, output.rfind('/')));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(out_dir)) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"g.dic"});
  }
}

// The 22nd field of /proc/PID/stat: when the process started.
std::string start_time_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  for (int n = 3; n <= 22; ++n) rest >> field;
  return field;
}

// A temporary left by an import killed where unnamed files are missing is removed by the next
// import into its directory, once its process is known to be gone; a temporary still being
// written, one of another machine (another boot id) and any other file stay.
TEST(ImportFaultsTest, TheNextImportRemovesTheTemporariesOfKilledImports) {
  std::ifstream boot_file("/proc/sys/kernel/random/boot_id");
  std::string boot;
  std::getline(boot_file, boot);
  if (boot.size() != 36) GTEST_SKIP() << "no boot id in /proc";
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string me = std::to_string(::getpid());
  const std::string my_start = start_time_of(::getpid());
  const std::string other_boot = "00000000-1111-2222-3333-444444444444";
  const std::string prefix = kTemporaryPrefix;
  const struct {
    std::string name;
    bool stays;
  } cases[] = {
      {prefix + boot + "-" + std::to_string(gone) + "-" + my_start + "-a1B2c3", false},
      {prefix + boot + "-" + me + "-" + std::to_string(std::stoull(my_start) + 1) + "-x", false},
      {prefix + boot + "-" + me + "-" + my_start + "-a1B2c3", true},  // still being written
      {prefix + other_boot + "-" + std::to_string(gone) + "-1-a1B2c3", true},
      {prefix + "123456789", true},
      {prefix + boot + "-" + std::to_string(gone) + "-x-a1B2c3", true},
      {"words.dic", true},
  };
  ScratchDirectory dir;
  const std::string source = dir.write("source.tsv", "cat\tkat\n");
  std::vector<std::string> expected = {"out.dic", "source.tsv"};
  for (const auto& c : cases) {
    dir.write(c.name, "left over\r\n");
    if (c.stays) expected.push_back(c.name);
  }
  // Named like a stale temporary, but a directory: not import's.
  const std::string directory = prefix + boot + "-" + std::to_string(gone) + "-1-d";
  std::filesystem::create_directory(dir.file(directory));
  expected.push_back(directory);
  std::sort(expected.begin(), expected.end());
  const ToolRun run = run_tool_with({"import", source, dir.file("out.dic")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.names(), expected);
}

// The tool killed while its named temporary is there (its source a FIFO nobody writes to, so it
// waits with the temporary made) leaves it; the next import into the directory removes it.
TEST(ImportFaultsTest, AnImportKilledWithoutUnnamedFilesIsCleanedUpByTheNext) {
  ScratchDirectory dir;
  const std::string source = dir.file("words.tsv");
  ASSERT_EQ(::mkfifo(source.c_str(), 0600), 0);
  dir.write("small.tsv", "cat\tkat\n");
  std::filesystem::create_directory(dir.file("out"));
  const auto names_in_out = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("out"))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  };
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("LD_PRELOAD", NO_UNNAMED_FILES, 1);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ::execl(LEXIDECK_DICT, "lexideck-dict", "import", "--from", "tsv", source.c_str(),
            dir.file("out/words.dic").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  bool seen = false;
  for (int attempt = 0; attempt < 1000 && !seen; ++attempt) {  // at most ten seconds
    seen = !names_in_out().empty();
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(seen) << "no temporary was ever made";
  const std::vector<std::string> left = names_in_out();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with(kTemporaryPrefix)) << left[0];

  const ToolRun run = run_tool_with({"import", dir.file("small.tsv"), dir.file("out/small.dic")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(names_in_out(), std::vector<std::string>{"small.dic"});
}

}  // namespace
}  // namespace lexideck::tools
