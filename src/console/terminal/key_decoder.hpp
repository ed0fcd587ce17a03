// Turns the bytes a terminal sends into key strings: typed characters in the locale's character
// set, the keys terminfo names (rows of the key table), Esc, Alt combinations, and sequences
// nobody names, which are taken whole and give nothing.
//
// Each byte carries the time it arrived. Terminals send a key's sequence, and Alt with a key as
// Esc and that key, in one go; so bytes belong together only when each came within the escape
// delay of the one before it. Esc typed ahead of another key, however long the program was busy
// before it read them, stays two keys. Bytes that may still become part of something longer
// (an Esc, half a sequence, half a character) wait until they are older than the delay.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "charset/code_page.hpp"
#include "console/terminal/glyph_encoding.hpp"
#include "console/terminal/key_table.hpp"

namespace lexideck::console::terminal {

// What each key-table row's key sends.
using KeySequences = std::vector<std::pair<std::string, const TerminalKeyRow*>>;

class KeyDecoder {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  KeyDecoder(KeySequences sequences, TypedCharacters characters, std::chrono::milliseconds escape_delay);

  // Bytes that arrived at `arrived` (never earlier than bytes fed before).
  void feed(std::string_view bytes, TimePoint arrived);

  // Appends the key strings of every key decided by `now`, in order; keys with no PC form give
  // nothing. Returns how many typed characters gave no key (the PC set has no way to write them,
  // or the bytes are no character of the locale), for the display to say so with the bell.
  std::size_t take_keys(TimePoint now, std::vector<std::string>& keys);

  // When bytes still waiting are decided, if any wait.
  std::optional<TimePoint> decision_due() const;

  void clear();
  // Typed characters become bytes of `page` (437 until the set names another).
  void set_code_page(const charset::CodePage& page) { page_ = &page; }

 private:
  // The outcome of decoding at one place: how many bytes the key used, 0 to wait for more.
  std::size_t decode_at(std::size_t at, TimePoint now, std::vector<std::string>& keys,
                        std::size_t& dropped) const;
  // The end of the bytes from `at` that belong together.
  std::size_t run_end(std::size_t at) const;

  KeySequences sequences_;
  TypedCharacters characters_;
  const charset::CodePage* page_ = &charset::default_code_page();
  std::chrono::milliseconds escape_delay_;
  std::string bytes_;
  std::vector<TimePoint> arrived_;
};

}  // namespace lexideck::console::terminal
