// How many bytes a second the animation may send the terminal, and the account that holds it to
// that.
//
// The model draws a line at every poll, a thousand a second, and the rows of the band they
// cross change at nearly every frame: redrawn as they change, the band alone sends about 40 KB a
// second to a terminal that nobody types at, over ssh for as long as the menu waits. So the
// terminal is told of the band's rows at the rate its budget allows, the oldest change first,
// while every other row goes out at once; the model is not touched, and the band stays alive.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

namespace lexideck::console::terminal {

// Bytes a second for the animation: 14 000 on a terminal of this machine, 5 200 when the program
// runs over ssh (`ssh_connection`, the value of SSH_CONNECTION, is set and not empty), each
// under its goal (16 KB/s, 6 KB/s) with room for the rows that do not wait.
int idle_output_rate(const char* ssh_connection);

// A bucket of bytes that fills at the rate, up to an eighth of a second's worth (so a quiet
// spell does not pay for a burst), and that spending may take below zero: what was overspent is
// paid back before anything more may go.
class OutputBudget {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  OutputBudget(int bytes_per_second, TimePoint now);

  // Fills the bucket for the time since the last call.
  void refill(TimePoint now);
  // Whether anything may be sent now.
  bool allows() const { return balance_ > 0; }
  // Bytes of the band sent.
  void spend(std::size_t bytes) { balance_ -= static_cast<double>(bytes); }
  // Bytes sent without waiting (the rest of the screen, a new layout): paid for too, but never
  // leaving more than a bucket owing, so the band pauses at most an eighth of a second for them.
  void spend_unheld(std::size_t bytes);

  int bytes_per_second() const { return bytes_per_second_; }
  double balance() const { return balance_; }

 private:
  int bytes_per_second_;
  double capacity_;
  double balance_;
  TimePoint last_;
};

}  // namespace lexideck::console::terminal
