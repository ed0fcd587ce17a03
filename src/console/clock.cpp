// The machine's clocks.
#include "console/clock.hpp"

#include <cmath>
#include <ctime>

namespace lexideck::console {

// Pacing reads the steady clock, which setting the system time cannot move; the time of day comes
// from the system clock.
Clock::time_point SystemClock::now() const { return std::chrono::steady_clock::now(); }

double SystemClock::seconds_since_midnight() const {
  const auto wall = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0.0;
  // Floor keeps the fraction from 0 to below 1, even for times before the epoch.
  const auto since_second =
      wall - std::chrono::floor<std::chrono::seconds>(wall);
  // Cut, not rounded: 0.999 gives 0.99, never a full second.
  const double hundredths =
      std::floor(std::chrono::duration<double>(since_second).count() * 100.0) / 100.0;
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + hundredths;
}

}  // namespace lexideck::console
