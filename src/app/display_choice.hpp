// Which display `lexideck` runs on. The one place that knows the display back-ends.
#pragma once

#include <memory>

#include "app/options.hpp"
#include "console/display.hpp"

namespace lexideck::app {

// The display the options ask for, or nothing (after saying why on standard error) when none
// can be had.
std::unique_ptr<console::Display> make_display(const Options& options);

}  // namespace lexideck::app
