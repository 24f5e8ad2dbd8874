#pragma once
// The tool-help process snapshot, in its 8-bit form.
#include <windows.h>
#include <tlhelp32.h>

namespace os {
using ::CloseHandle;
}
