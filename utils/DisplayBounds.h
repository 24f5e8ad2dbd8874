#pragma once
// The list of monitor rectangles, built in the buffer of displayBoundsListString.
#include "platform/Monitors.h"

struct DisplayBoundsListing {
  char* buffer;
  int size;
  int entries;
  int position;
  bool full;  // an entry did not fit: nothing more is added
};

// Appends one monitor's entry. When an entry would not fit with the terminator, the
// list stops at the last whole entry and the enumeration is ended.
BOOL CALLBACK monitorEnumCallback(HMONITOR monitor, HDC context, LPRECT bounds, LPARAM listing);
