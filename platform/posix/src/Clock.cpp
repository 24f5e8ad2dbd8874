/*
 * Reads the monotonic clock as nanoseconds, with a matching fixed frequency.
 */
#include "platform/Clock.h"

#include <ctime>

namespace os {

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  timespec now{};
  if (count == nullptr || clock_gettime(CLOCK_MONOTONIC, &now) != 0) return FALSE;
  // Widened before multiplying; 2 seconds and 5 nanoseconds give 2000000005.
  count->QuadPart = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

}  // namespace os
