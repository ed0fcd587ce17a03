// The platform services of a Linux machine.
#pragma once

#include "screen_state/platform.hpp"

namespace lexideck::app {

class SystemPlatform final : public Platform {
 public:
  // This system has no command interpreter with a break setting: the commands do nothing.
  void run_command(std::string_view command) override;
  void write_standard_output(std::string_view bytes) override;
  bool standard_streams_are_terminals() const override;
  bool standard_output_is_terminal() const override;
  void pause(std::chrono::milliseconds length) override;
  // The kernel's estimate of memory available to new work (MemAvailable), else the free
  // physical pages.
  std::int64_t free_memory() const override;
};

}  // namespace lexideck::app
