// fork, exec and wait4, timed on the steady clock.
#include "child_process.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace lexideck::bench {

Measurement run_measured(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
  // The clock starts before the fork, so the wall time includes creating the process and loading
  // the program.
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // putenv keeps the pointer itself, which stays valid until the exec copies the strings; this
    // runs in the child, so the parent's environment does not change.
    for (const auto& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  const auto stop = std::chrono::steady_clock::now();
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  // Linux gives ru_maxrss in KiB, as peak_kib needs. A command that execvp could not start reports
  // 127, one ended by a signal -1.
  return {std::chrono::duration<double>(stop - start).count(),
          seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

}  // namespace lexideck::bench
