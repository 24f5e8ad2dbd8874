#pragma once
// The high-resolution performance counter.
#include <windows.h>

namespace os {
using ::QueryPerformanceCounter;
using ::QueryPerformanceFrequency;
}
