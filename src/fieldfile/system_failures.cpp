// The errno tables of opening and reading.
#include "fieldfile/system_failures.hpp"

#include <cerrno>

namespace lexideck::fieldfile {

// Turns errno values into the program's failure numbers, with separate mappings for opening and
// for reading. An unlisted value still gets an answer: kFileNotFound when opening, kDeviceIoError
// when reading.
FailureNumber open_failure(int error) {
  switch (error) {
    case ENOENT:
    // Running out of descriptors, in the process or system-wide, counts as not found too.
    case EMFILE:
    case ENFILE:
      return FailureNumber::kFileNotFound;
    case ENOTDIR:
      return FailureNumber::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return FailureNumber::kPathFileAccessError;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return FailureNumber::kPermissionDenied;
    case EIO:
      return FailureNumber::kDeviceIoError;
    case ENOMEM:
      return FailureNumber::kOutOfMemory;
    case ENXIO:
    case ENODEV:
      return FailureNumber::kDeviceUnavailable;
    default:
      return FailureNumber::kFileNotFound;
  }
}

FailureNumber read_failure(int error) {
  // A directory can be opened for reading on Linux and refuse only at the read.
  return error == EISDIR ? FailureNumber::kPathFileAccessError : FailureNumber::kDeviceIoError;
}

}  // namespace lexideck::fieldfile
