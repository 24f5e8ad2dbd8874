#pragma once
// Loading libraries and binding their functions by name.
#include <windows.h>

namespace os {
using ::FreeLibrary;
using ::GetModuleHandleA;
using ::GetProcAddress;
using ::LoadLibraryA;
}
