#pragma once
// The list of monitor rectangles, built in the buffer of displayBoundsListString.
#include "platform/Monitors.h"

struct DisplayBoundsListing {
  char* buffer;
  int size;
  int entries;
  int position;
};

// Appends one monitor's entry; ends the enumeration when the next entry would not fit
// with the terminator, so the list stops at the last whole entry.
BOOL CALLBACK monitorEnumCallback(HMONITOR monitor, HDC context, LPRECT bounds, LPARAM listing);
