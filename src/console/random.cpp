// The Mersenne Twister's state renewal and runs of draws.
#include "console/random.hpp"

#include <algorithm>


namespace lexideck::console {
namespace {

constexpr std::size_t kSize = RandomGenerator::kStateSize;
constexpr std::size_t kShift = 156;  // the middle word the recurrence takes
constexpr std::uint64_t kUpperMask = 0xFFFFFFFF80000000u;
constexpr std::uint64_t kLowerMask = 0x7FFFFFFFu;
constexpr std::uint64_t kMatrix = 0xB5026F5AA96619E9u;

[[gnu::always_inline]] inline std::uint64_t twist(std::uint64_t word, std::uint64_t next_word) {
  const std::uint64_t joined = (word & kUpperMask) | (next_word & kLowerMask);
  // The matrix's low-bit term as a mask, not a branch: the bit is random.
  return (joined >> 1) ^ ((std::uint64_t{0} - (joined & 1)) & kMatrix);
}

// Three runs without a dependence between neighbours, so each vectorizes: the first half reads
// words of the old state ahead, the second half words just renewed kShift back.
[[gnu::always_inline]] inline void renew_state(std::uint64_t* x) {
  for (std::size_t i = 0; i < kSize - kShift; ++i) x[i] = x[i + kShift] ^ twist(x[i], x[i + 1]);
  for (std::size_t i = kSize - kShift; i < kSize - 1; ++i) {
    x[i] = x[i + kShift - kSize] ^ twist(x[i], x[i + 1]);
  }
  x[kSize - 1] = x[kShift - 1] ^ twist(x[kSize - 1], x[0]);
}

// The state after `from` into `to` (another place): the same three runs.
[[gnu::always_inline]] inline void renew_into(const std::uint64_t* __restrict from,
                                              std::uint64_t* __restrict to) {
  for (std::size_t i = 0; i < kSize - kShift; ++i) to[i] = from[i + kShift] ^ twist(from[i], from[i + 1]);
  for (std::size_t i = kSize - kShift; i < kSize - 1; ++i) {
    to[i] = to[i + kShift - kSize] ^ twist(from[i], from[i + 1]);
  }
  to[kSize - 1] = to[kShift - 1] ^ twist(from[kSize - 1], to[0]);
}

// Untempered draws renew the state straight into the run where whole states fit, each from the
// one before it there: only the ends pass through the generator's own state.
[[gnu::always_inline]] inline void draw_words_from(std::uint64_t* state, std::size_t& next,
                                                   std::span<std::uint64_t> words) {
  std::uint64_t* out = words.data();
  std::size_t left = words.size();
  const std::size_t rest = std::min(left, kSize - next);
  std::copy(state + next, state + next + rest, out);
  next += rest;
  out += rest;
  left -= rest;
  if (left == 0) return;
  const std::uint64_t* before = state;
  for (; left >= kSize; left -= kSize, out += kSize) {
    renew_into(before, out);
    before = out;
  }
  if (before == state) {
    renew_state(state);
  } else if (left > 0) {
    renew_into(before, state);
  } else {
    std::copy(before, before + kSize, state);
  }
  next = left > 0 ? left : kSize;
  std::copy(state, state + left, out);
}

}  // namespace

void RandomGenerator::seed(std::uint64_t value) {
  state_[0] = value;
  for (std::size_t i = 1; i < kStateSize; ++i) {
    state_[i] = 6364136223846793005u * (state_[i - 1] ^ (state_[i - 1] >> 62)) + i;
  }
  next_ = kStateSize;
}

void RandomGenerator::renew() {
  renew_state(state_.data());
  next_ = 0;
}

namespace {

#if LEXIDECK_CONSOLE_X86
// The same loops for wider vectors: four or eight words at a time where the baseline takes two.
LEXIDECK_CONSOLE_AVX2 void draw_avx2(std::uint64_t* state, std::size_t& next,
                                     std::span<std::uint64_t> values) {
  draw_words_from(state, next, values);
}
LEXIDECK_CONSOLE_AVX512 void draw_avx512(std::uint64_t* state, std::size_t& next,
                                         std::span<std::uint64_t> values) {
  draw_words_from(state, next, values);
}
#endif

void draw_by_path(std::uint64_t* state, std::size_t& next, std::span<std::uint64_t> values,
                  VectorPath path) {
#if LEXIDECK_CONSOLE_X86
  switch (std::min(path, vector_path())) {
    case VectorPath::avx512: return draw_avx512(state, next, values);
    case VectorPath::avx2: return draw_avx2(state, next, values);
    case VectorPath::sse2:
    case VectorPath::portable: break;
  }
#else
  (void)path;
#endif
  draw_words_from(state, next, values);
}

}  // namespace

void RandomGenerator::draw_words(std::span<std::uint64_t> words, VectorPath path) {
  draw_by_path(state_.data(), next_, words, path);
}

}  // namespace lexideck::console
