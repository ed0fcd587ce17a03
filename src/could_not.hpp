// The one way a display back-end or the data tool says it could not do something, and why: a
// window that cannot open, no terminal to draw on, a file that cannot be written or read. The
// text is the whole message for the user. (A failure of the program's own rules is a numbered
// Failure instead, which the error routes handle.)
#pragma once

#include <stdexcept>

namespace lexideck {

class CouldNot : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lexideck
