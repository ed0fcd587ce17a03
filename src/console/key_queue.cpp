// Key strings and the key queue.
#include "console/key_queue.hpp"

#include <utility>

namespace lexideck::console {

// Builds key strings and keeps typed keys first in, first out; push admits only what is_key_string
// accepts, so an empty string from pop always means that no key waits.
std::string ordinary_key(std::uint8_t code) { return std::string(1, static_cast<char>(code)); }

std::string extended_key(std::uint8_t scan_code) {
  return std::string{'\0', static_cast<char>(scan_code)};
}

bool is_key_string(std::string_view key) {
  if (key.size() == 1) return key[0] != '\0';
  // A lone code 0 fails both tests.
  return key.size() == 2 && key[0] == '\0';
}

bool KeyQueue::push(std::string key) {
  if (!is_key_string(key)) return false;
  keys_.push_back(std::move(key));
  return true;
}

std::string KeyQueue::pop() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace lexideck::console
