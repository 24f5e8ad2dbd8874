#pragma once
// The monitor enumeration, over the X server that DISPLAY names. No display, or no X
// libraries on the machine, means no monitors. Coordinates are those of the virtual
// screen: the primary monitor's upper left corner is 0,0, and it comes first.
#include "platform/Types.h"

typedef void* HMONITOR;
typedef void* HDC;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR monitor, HDC context, LPRECT bounds, LPARAM data);

namespace os {
// There are no device contexts here: context must be null. A clip rectangle limits
// the monitors to those it meets, and their rectangles to the part inside it.
BOOL EnumDisplayMonitors(HDC context, LPCRECT clip, MONITORENUMPROC callback, LPARAM data);
}
