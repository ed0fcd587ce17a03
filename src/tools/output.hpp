// The tool's standard output: every write checked, so a full disk or a closed pipe stops the
// command at once with the system's reason instead of passing for success.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

#include "could_not.hpp"

namespace lexideck::tools {

// A write to the output failed; `error` is the errno value.
class WriteError : public CouldNot {
 public:
  explicit WriteError(int error);
  int error() const { return error_; }

 private:
  int error_;
};

// A buffered stream buffer over a file descriptor that throws WriteError when a write fails. An
// ostream over it needs exceptions(std::ios::badbit) so the error reaches the command's caller.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int descriptor);
  ~DescriptorOutput()
      override;  // writes what is left, quietly: the caller flushes to learn of errors
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  void write_all(const char* data, std::size_t size);
  void drain();

  int descriptor_;
  char buffer_[1 << 16];
};

}  // namespace lexideck::tools
