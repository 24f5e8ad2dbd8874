#pragma once
// The performance counter over the monotonic clock, counting nanoseconds.
#include "platform/Types.h"

union LARGE_INTEGER {
  int64_t QuadPart;
};

namespace os {
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
}
