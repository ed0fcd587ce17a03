// The platform services of a Linux machine.
#include "app/system_platform.hpp"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace lexideck::app {

void SystemPlatform::run_command(std::string_view) {}

void SystemPlatform::write_standard_output(std::string_view bytes) {
  // The length is passed along because a string_view need not end in a zero byte.
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

bool SystemPlatform::standard_streams_are_terminals() const {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

bool SystemPlatform::standard_output_is_terminal() const { return ::isatty(STDOUT_FILENO) == 1; }

void SystemPlatform::pause(std::chrono::milliseconds length) {
  std::this_thread::sleep_for(length);
}

std::int64_t SystemPlatform::free_memory() const {
  std::ifstream meminfo("/proc/meminfo");
  constexpr std::string_view kAvailable = "MemAvailable:";
  for (std::string line; std::getline(meminfo, line);) {
    if (line.compare(0, kAvailable.size(), kAvailable) != 0) continue;
    std::istringstream fields(line.substr(kAvailable.size()));
    std::int64_t kibibytes = 0;
    // The file gives the figure in units of 1024 bytes: 2048 becomes 2097152. A figure that does
    // not parse or is negative leaves the loop running, so the page count below is used in the
    // end.
    if (fields >> kibibytes && kibibytes >= 0) return kibibytes * 1024;
  }
  const long pages = ::sysconf(_SC_AVPHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  // `sysconf` returns -1 for a value it cannot give; the answer is then 0, not a negative size.
  if (pages < 0 || page_size < 0) return 0;
  // Widened before the multiplication, so the product is 64 bits even where long has 32.
  return static_cast<std::int64_t>(pages) * page_size;
}

}  // namespace lexideck::app
