// Fuzzes the terminal's key decoder: bytes in, key strings out. Every key it gives is a key
// string a keyboard can give; bytes that all arrive at once give the same keys however they are
// cut into reads; nothing is left waiting once the escape delay is over; and a pause longer than
// the delay before a byte never joins it to what came before (Esc then a key stays two keys).
#include <fuzzer/FuzzedDataProvider.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/key_queue.hpp"
#include "console/terminal/capabilities.hpp"
#include "console/terminal/key_decoder.hpp"
#include "split_feed.hpp"

namespace {

using namespace lexideck::console;
using namespace std::chrono_literals;
using Time = terminal::KeyDecoder::TimePoint;

constexpr auto kDelay = 50ms;

// The keys of a terminal with many of them, as terminfo names them.
const terminal::KeySequences& xterm_keys() {
  static const terminal::KeySequences keys = [] {
    const auto caps = terminal::Capabilities::load("xterm-256color", STDERR_FILENO);
    return caps ? caps->key_sequences : terminal::KeySequences{};
  }();
  return keys;
}

terminal::KeyDecoder decoder(bool utf8) {
  return terminal::KeyDecoder(xterm_keys(),
                              utf8 ? terminal::TypedCharacters::utf8_only()
                                   : terminal::TypedCharacters(),
                              kDelay);
}

void check_keys(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    if (!is_key_string(key)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool utf8 = provider.ConsumeBool();
  const auto seed = provider.ConsumeIntegral<std::uint32_t>();
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  // All at once.
  std::vector<std::string> whole;
  {
    terminal::KeyDecoder keys = decoder(utf8);
    keys.feed(bytes, Time{});
    keys.take_keys(Time{}, whole);
    keys.take_keys(Time{} + 1s, whole);
    if (keys.decision_due()) std::abort();
  }
  check_keys(whole);

  // The same bytes in reads of varied size, each looked at as it comes.
  std::vector<std::string> pieces;
  {
    terminal::KeyDecoder keys = decoder(utf8);
    lexideck::fuzz::feed_in_pieces(bytes, seed, [&](std::string_view piece) {
      keys.feed(piece, Time{});
      keys.take_keys(Time{}, pieces);
    });
    keys.take_keys(Time{} + 1s, pieces);
  }
  if (pieces != whole) std::abort();

  // A pause before a final Esc and key: whatever came before, they are the Esc key and that key.
  {
    terminal::KeyDecoder keys = decoder(utf8);
    std::vector<std::string> out;
    keys.feed(bytes, Time{});
    keys.take_keys(Time{}, out);
    keys.feed("\x1b", Time{} + 1s);
    keys.feed("2", Time{} + 2s);
    keys.take_keys(Time{} + 3s, out);
    check_keys(out);
    if (out.size() < 2 || out[out.size() - 2] != "\x1b" || out.back() != "2") std::abort();
  }
  return 0;
}
