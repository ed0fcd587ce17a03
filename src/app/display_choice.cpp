// The choice of display. No back-end is linked in yet, so there is nothing to choose from.
#include "app/display_choice.hpp"

#include <iostream>

namespace lexideck::app {

std::unique_ptr<console::Display> make_display(const Options&) {
  std::cerr << "lexideck: no display is available\n";
  return nullptr;
}

}  // namespace lexideck::app
