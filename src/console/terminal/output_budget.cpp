// The animation's byte budget.
#include "console/terminal/output_budget.hpp"

#include <algorithm>

namespace lexideck::console::terminal {

// Picks a byte rate for local or ssh use and keeps a balance that sending lowers and elapsed time
// restores; waiting counts only once refill has run, so call it before allows.
int idle_output_rate(const char* ssh_connection) {
  constexpr int kLocalBytesPerSecond = 14000;
  constexpr int kRemoteBytesPerSecond = 5200;
  const bool remote = ssh_connection != nullptr && *ssh_connection != '\0';
  return remote ? kRemoteBytesPerSecond : kLocalBytesPerSecond;
}

// At 5200 bytes a second the bucket starts full at 650; the minimum rate of 1 keeps its capacity
// above zero.
OutputBudget::OutputBudget(int bytes_per_second, TimePoint now)
    : bytes_per_second_(std::max(bytes_per_second, 1)),
      capacity_(bytes_per_second_ / 8.0),
      balance_(capacity_),
      last_(now) {}

void OutputBudget::spend_unheld(std::size_t bytes) {
  balance_ = std::max(-capacity_, balance_ - static_cast<double>(bytes));
}

void OutputBudget::refill(TimePoint now) {
  if (now <= last_) return;
  const double seconds = std::chrono::duration<double>(now - last_).count();
  balance_ = std::min(capacity_, balance_ + seconds * bytes_per_second_);
  last_ = now;
}

}  // namespace lexideck::console::terminal
