// The animation's byte budget: the rates for a local terminal and over ssh, and the bucket that
// holds the band to them.
#include "console/terminal/output_budget.hpp"

#include <gtest/gtest.h>

namespace lexideck::console::terminal {
namespace {

using namespace std::chrono_literals;
using Time = OutputBudget::TimePoint;

TEST(IdleOutputRate, IsLowerOverSsh) {
  struct Case {
    const char* ssh_connection;
    int rate;
  };
  for (const Case& c : {Case{nullptr, 14000}, Case{"", 14000}, Case{"10.0.0.1 50000 10.0.0.2 22", 5200}}) {
    EXPECT_EQ(idle_output_rate(c.ssh_connection), c.rate) << (c.ssh_connection ? c.ssh_connection : "unset");
  }
  // Under the goals, 16 KB/s and 6 KB/s, with room for the rows that do not wait.
  EXPECT_LT(idle_output_rate(nullptr), 16000);
  EXPECT_LT(idle_output_rate("x"), 6000);
}

TEST(OutputBudget, FillsAtItsRateUpToAnEighthOfASecondAndPaysBackWhatWasOverspent) {
  const Time start{};
  OutputBudget budget(8000, start);
  EXPECT_TRUE(budget.allows());
  EXPECT_DOUBLE_EQ(budget.balance(), 1000);  // full at the start
  budget.spend(1500);                        // a row may take it below zero
  EXPECT_FALSE(budget.allows());
  budget.refill(start + 50ms);  // 400 bytes back: still owing
  EXPECT_DOUBLE_EQ(budget.balance(), -100);
  EXPECT_FALSE(budget.allows());
  budget.refill(start + 60ms);  // 80 more
  EXPECT_FALSE(budget.allows());
  budget.refill(start + 70ms);
  EXPECT_TRUE(budget.allows());
  budget.refill(start + 10s);  // a long quiet spell fills it no further than its capacity
  EXPECT_DOUBLE_EQ(budget.balance(), 1000);
  budget.refill(start + 5s);  // time never goes back
  EXPECT_DOUBLE_EQ(budget.balance(), 1000);
}

TEST(OutputBudget, WhatDoesNotWaitLeavesAtMostABucketOwing) {
  const Time start{};
  OutputBudget budget(8000, start);
  budget.spend_unheld(30000);  // a whole new screen
  EXPECT_DOUBLE_EQ(budget.balance(), -1000);
  budget.refill(start + 126ms);
  EXPECT_TRUE(budget.allows()) << "the band waits no longer than an eighth of a second";
  budget.spend(5000);  // the band's own overspending is paid back in full
  EXPECT_LT(budget.balance(), -4000);
}

TEST(OutputBudget, HoldsAnySpenderToItsRateOverTime) {
  // Whatever the rows cost, what a spender that sends while it may sends over ten seconds is
  // the rate's worth, plus at most one bucket and one row.
  for (const std::size_t row : {std::size_t(50), std::size_t(270), std::size_t(2000)}) {
    Time now{};
    OutputBudget budget(5000, now);
    std::size_t sent = 0;
    for (int frame = 0; frame < 600; ++frame) {
      now += std::chrono::microseconds(16667);
      budget.refill(now);
      while (budget.allows()) {
        budget.spend(row);
        sent += row;
      }
    }
    EXPECT_LE(sent, 10 * 5000 + 5000 / 8 + row) << row;
    EXPECT_GE(sent, 10 * 5000 - row) << row;
  }
}

}  // namespace
}  // namespace lexideck::console::terminal
