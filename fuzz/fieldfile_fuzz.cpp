// Fuzzes the field reader: any bytes must read to a failure without a crash, and every value
// must keep the reader's promises (no NUL, no Ctrl-Z, at most 32767 characters).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "failure.hpp"
#include "fieldfile/channel_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexideck;
  const int fd = ::memfd_create("fieldfile-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  fieldfile::ChannelTable channels;
  try {
    channels.open_for_reading(name, 1);
    std::string value;
    for (std::size_t fields = 0;; ++fields) {
      channels.read_field(1, value);
      if (value.size() > fieldfile::kMaxFieldLength) std::abort();
      if (value.find('\0') != std::string::npos || value.find('\x1a') != std::string::npos) {
        std::abort();
      }
      // Each read consumes at least one byte, so there are never more fields than bytes + 1.
      if (fields > size + 1) std::abort();
    }
  } catch (const Failure& failure) {
    if (!is_known_failure(failure.number())) std::abort();
  }
  ::close(fd);
  return 0;
}
