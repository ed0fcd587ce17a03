// Checked writes to a file descriptor.
#include "tools/output.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lexideck::tools {

// Buffers output in memory and passes it to a file descriptor, throwing the errno value when a
// write fails. Small pieces are copied into the buffer, and a full buffer, a flush or destruction
// empties it through drain(). Partial and interrupted writes are carried on until all bytes are
// out.
WriteError::WriteError(int error)
    : CouldNot(std::string("write error: ") + std::strerror(error)), error_(error) {}

DescriptorOutput::DescriptorOutput(int descriptor) : descriptor_(descriptor) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

DescriptorOutput::~DescriptorOutput() {
  try {
    drain();
  } catch (const WriteError&) {
    // Reported by the flush that ended the command, if anyone asked.
  }
}

void DescriptorOutput::write_all(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw WriteError(errno);
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void DescriptorOutput::drain() {
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  // Whatever happens, the buffer is given up: a failed write is not tried again.
  setp(buffer_, buffer_ + sizeof buffer_);
  // Resetting the pointers left the bytes in buffer_ untouched, so they can still be written from
  // there.
  write_all(buffer_, pending);
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  drain();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize DescriptorOutput::xsputn(const char* data, std::streamsize size) {
  const auto room = static_cast<std::streamsize>(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  drain();
  // The whole 65536-byte buffer is free after the drain. Up to 65535 bytes are copied into it;
  // 65536 or more go straight to the descriptor.
  if (size < static_cast<std::streamsize>(sizeof buffer_)) {
    std::memcpy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
  } else {
    write_all(data, static_cast<std::size_t>(size));
  }
  return size;
}

int DescriptorOutput::sync() {
  drain();
  return 0;
}

}  // namespace lexideck::tools
