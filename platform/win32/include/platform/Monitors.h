#pragma once
// The monitor enumeration of the desktop.
#include <windows.h>

namespace os {
using ::EnumDisplayMonitors;
}
