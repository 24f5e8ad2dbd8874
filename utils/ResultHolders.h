#pragma once
// What three exports return stays here until the same export is called again.
#include "platform/Text.h"

// readUTF8StringFromFile: null until a call opens its file.
extern WCHAR* wcharString;
// sha1: 40 hexadecimal digits and the terminator.
extern char returnBuffer[41];
// getDisplayBoundsList: allocated by the first call, never freed.
extern char* displayBoundsListString;
constexpr int DISPLAY_BOUNDS_LIST_SIZE = 1024;

// Returned for a file that cannot be opened; the holders stay as they were.
extern const WCHAR emptyWideText[1];
extern const char emptyText[1];
