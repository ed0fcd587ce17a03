// The random generator behind the animation lines: the 64-bit Mersenne Twister, giving exactly
// the sequence of std::mt19937_64 for the same seed. A dictionary scan takes a draw for every
// entry read, millions of them, so the state is renewed in loops the compiler vectorizes (on
// x86 also for AVX2 and AVX-512, chosen at run time) and a run of draws can be taken at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/vector_path.hpp"

namespace lexideck::console {

class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint64_t seed_value = 0) { seed(seed_value); }

  void seed(std::uint64_t value);

  std::uint64_t operator()() {
    if (next_ == kStateSize) renew();
    return temper(state_[next_++]);
  }
  // The next words.size() draws, in order, untempered: temper(words[i]) is each draw. For a run
  // of which only part of each draw is wanted, or only some of the draws. By the loops of `path`
  // when the processor has it (else the next narrower), by default the widest it has.
  void draw_words(std::span<std::uint64_t> words, VectorPath path = vector_path());

  static std::uint64_t temper(std::uint64_t y) {
    y ^= (y >> 29) & 0x5555555555555555u;
    y ^= (y << 17) & 0x71D67FFFEDA60000u;
    y ^= (y << 37) & 0xFFF7EEE000000000u;
    return y ^ (y >> 43);
  }
  static constexpr std::size_t kStateSize = 312;

 private:
  void renew();

  std::array<std::uint64_t, kStateSize> state_{};
  std::size_t next_ = kStateSize;  // the state's next unused word
};

}  // namespace lexideck::console
