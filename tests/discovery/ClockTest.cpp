/*
 * Checks getTimeMs against a real sleep of 60 ms, with bounds wide enough for timer rounding and a
 * busy machine, and against itself over 10000 readings, which may repeat but not decrease.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DiscoveryRun.h"

namespace {

TEST(RunClock, CountsMillisecondsWithFractionsOnTheCounter) {
  const double first = getTimeMs();
  EXPECT_GT(counterFrequency, 0) << "queried at the first use";
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  const double elapsed = getTimeMs() - first;
  EXPECT_GE(elapsed, 55.0);
  EXPECT_LT(elapsed, 5000.0);
}

TEST(RunClock, NeverGoesBack) {
  double previous = getTimeMs();
  for (int i = 0; i < 10000; ++i) {
    const double now = getTimeMs();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

}  // namespace
