// Which displays `lexideck` runs on. The one place that knows the display back-ends.
#pragma once

#include <memory>

#include "app/display_owner.hpp"
#include "app/options.hpp"

namespace lexideck::app {

// The displays the options ask for, or nothing (after saying why on standard error) when none
// can be had.
std::unique_ptr<DisplayOwner> make_display(const Options& options);

}  // namespace lexideck::app
