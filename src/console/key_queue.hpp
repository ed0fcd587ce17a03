// Key strings and the keyboard layer's queue of them.
//
// A key string is what one keyboard poll gives: empty (no key), one CP437 character for an
// ordinary key, or code 0 followed by the scan code for an extended key. Keys typed ahead wait
// in the queue, in order, until a poll takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace lexideck::console {

// Scan codes of the extended keys the program's screens look at.
inline constexpr std::uint8_t kScanUp = 72;
inline constexpr std::uint8_t kScanLeft = 75;
inline constexpr std::uint8_t kScanRight = 77;
inline constexpr std::uint8_t kScanDown = 80;
inline constexpr std::uint8_t kScanF1 = 59;  // F1 to F10 are 59 to 68

// Character codes of ordinary keys with a name.
inline constexpr std::uint8_t kKeyBackspace = 8;
inline constexpr std::uint8_t kKeyTab = 9;
inline constexpr std::uint8_t kKeyEnter = 13;
inline constexpr std::uint8_t kKeyEsc = 27;

// The key string of an ordinary key (code 1 to 255).
std::string ordinary_key(std::uint8_t code);

// The key string of an extended key: code 0 and the scan code.
std::string extended_key(std::uint8_t scan_code);

// True for the strings a keyboard can give: one character other than code 0, or code 0 and a
// scan code. The empty string is "no key", not a key.
bool is_key_string(std::string_view key);

class KeyQueue {
 public:
  // Queues a key; a string that is not a key string is dropped and false returned, so a faulty
  // back-end cannot put something on the queue that no keyboard gives.
  bool push(std::string key);

  // The oldest waiting key, or the empty string when none waits.
  std::string pop();

  void clear() { keys_.clear(); }
  bool empty() const { return keys_.empty(); }
  std::size_t size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

}  // namespace lexideck::console
