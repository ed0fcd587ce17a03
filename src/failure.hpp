// The numbered failures of Lexideck: one table of number and message, one exception type.
//
// Every layer reports a failure by throwing `Failure`; the program's error routes catch it.
// A failure also remembers where it was raised, as a fixed identifier that is the same on every
// run of the same build (the unhandled-failure report prints it).
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace lexideck {

enum class FailureNumber : int {
  kIllegalFunctionCall = 5,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kStringFormulaTooComplex = 16,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message of a failure number; an empty view for a number that is not in the table.
std::string_view failure_message(int number);

// True when the number is one of the table's.
bool is_known_failure(int number);

// Every number of the table, in ascending order (for tests and documentation).
const int* failure_numbers_begin();
const int* failure_numbers_end();

// Where a failure was raised. Filled in by the compiler at the throw (the builtins serve both
// g++ and clang, which std::source_location does not with every standard library).
struct RaisingStep {
  const char* file = "";
  unsigned line = 0;
  static constexpr RaisingStep here(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

class Failure : public std::exception {
 public:
  explicit Failure(FailureNumber number, RaisingStep where = RaisingStep::here());

  int number() const { return number_; }
  std::string_view message() const { return failure_message(number_); }
  const char* what() const noexcept override;

  // The raising step as "HHHH:HHHH" (upper-case hex): derived from the source file name and
  // line of the throw, so the same step gives the same text on every run.
  std::string location() const;
  std::uint32_t location_code() const { return location_code_; }

 private:
  int number_;
  std::uint32_t location_code_;
};

}  // namespace lexideck
