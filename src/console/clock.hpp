// Time as the console sees it: a steady clock for pacing and the wall-clock reading that seeds
// the random generator. Injected, so tests run on a clock that never sleeps.
#pragma once

#include <chrono>

namespace lexideck::console {

class Clock {
 public:
  using duration = std::chrono::steady_clock::duration;
  using time_point = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;

  // Monotonic time for pacing; never goes back.
  virtual time_point now() const = 0;

  // Local time of day as seconds since midnight, to the hundredth (0 to 86399.99).
  virtual double seconds_since_midnight() const = 0;
};

// The machine's clocks.
class SystemClock final : public Clock {
 public:
  time_point now() const override;
  double seconds_since_midnight() const override;
};

// A clock that moves only when told to. Waiting on it never sleeps: a display that is asked to
// wait until a deadline simply moves it there.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(double seconds_since_midnight = 0.0)
      : seconds_since_midnight_(seconds_since_midnight) {}

  time_point now() const override { return now_; }
  double seconds_since_midnight() const override { return seconds_since_midnight_; }

  void advance(duration by) { now_ += by; }
  // Moves to `to` if that is later; a steady clock cannot go back.
  void advance_to(time_point to) {
    if (to > now_) now_ = to;
  }
  void set_seconds_since_midnight(double seconds) { seconds_since_midnight_ = seconds; }

 private:
  time_point now_{};
  double seconds_since_midnight_;
};

}  // namespace lexideck::console
