// The platform services of the web page.
#include "app/web/web_platform.hpp"

#include <emscripten/heap.h>
#include <unistd.h>

#include <cstdint>
#include <iostream>

#include "charset/cp437.hpp"

namespace lexideck::app::web {

void WebPlatform::run_command(std::string_view) {}

void WebPlatform::write_standard_output(std::string_view bytes) {
  console_.write_teletype(bytes);
  // Shown now: the program may wait for a key next.
  console_.pause(console::Clock::duration::zero());
  for (const char byte : bytes) {
    if (byte == '\r') continue;
    if (byte != '\n') {
      log_line_ += byte;
      continue;
    }
    // The browser's console takes text, not the PC's bytes.
    if (!log_line_.empty()) std::cout << console_.code_page().to_utf8(log_line_) << std::endl;
    log_line_.clear();
  }
}

void WebPlatform::pause(std::chrono::milliseconds length) { console_.pause(length); }

std::int64_t WebPlatform::free_memory() const {
  const auto top = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::size_t most = emscripten_get_heap_max();
  return most > top ? std::int64_t(most - top) : 0;
}

}  // namespace lexideck::app::web
