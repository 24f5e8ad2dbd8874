#pragma once
// The number of kernel objects that the process holds open: its file descriptors.
#include "platform/Types.h"

namespace os {
HANDLE GetCurrentProcess();
// Only the current process can be asked.
BOOL GetProcessHandleCount(HANDLE process, DWORD* count);
}
