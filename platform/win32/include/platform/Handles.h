#pragma once
// The number of kernel objects that the process holds open.
#include <windows.h>

namespace os {
using ::GetCurrentProcess;
using ::GetProcessHandleCount;
}
