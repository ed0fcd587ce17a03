// Runs a command as a child process, output thrown away, and measures it.
#pragma once

#include <string>
#include <vector>

namespace lexideck::bench {

struct Measurement {
  double seconds = 0;
  double processor_seconds = 0;  // user and system time of the child
  long peak_kib = 0;  // the child's peak resident size
  int status = -1;    // its exit status, -1 when it did not exit normally
};

// `environment` entries (NAME=VALUE) are added to the child's.
Measurement run_measured(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment = {});

}  // namespace lexideck::bench
