// What the system's refusals mean as failures of the program.
#pragma once

#include "failure.hpp"

namespace lexideck::fieldfile {

// The failure for an errno of opening a file or looking up its name.
FailureNumber open_failure(int error);
// The failure for an errno of reading an open file.
FailureNumber read_failure(int error);

}  // namespace lexideck::fieldfile
