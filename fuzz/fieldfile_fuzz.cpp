// Fuzzes the field reader: any bytes must read to a failure without a crash, every value must
// keep the reader's promises (no NUL, no Ctrl-Z, at most 32767 characters), and the values must
// be those of a plain byte-at-a-time reading of the rules, whichever of the reader's paths
// (copied or seen in place) produced them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "failure.hpp"
#include "fieldfile/channel_table.hpp"
#include "reference_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lexideck;
  const int fd = ::memfd_create("fieldfile-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::ReferenceReader reference(bytes);
  fieldfile::ChannelTable channels;
  std::size_t fields = 0;
  try {
    channels.open_for_reading(name, 1);
    std::string copied;
    for (;; ++fields) {
      // Alternate the two ways of reading, so both meet every kind of field.
      std::string_view value;
      if (fields % 2 == 0) {
        value = channels.read_field_view(1);
      } else {
        channels.read_field(1, copied);
        value = copied;
      }
      if (value.size() > fieldfile::kMaxFieldLength) std::abort();
      if (value.find('\0') != std::string::npos || value.find('\x1a') != std::string::npos) {
        std::abort();
      }
      const auto expected = reference.read();
      if (!expected || *expected != value) std::abort();
      // Each read consumes at least one byte, so there are never more fields than bytes + 1.
      if (fields > size + 1) std::abort();
    }
  } catch (const Failure& failure) {
    if (!is_known_failure(failure.number())) std::abort();
    if (failure.number() == static_cast<int>(FailureNumber::kInputPastEndOfFile) &&
        reference.read()) {
      std::abort();  // the reader stopped where the rules find another field
    }
  }
  ::close(fd);
  return 0;
}
