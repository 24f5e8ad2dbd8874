/*
 * Builds the text of monitor rectangles, as in "0,0,1920,1080;1920,0,3840,1080". The export hands
 * a listing on its stack to the enumeration, whose callback appends one entry per monitor to the
 * shared buffer; the export then writes the terminator. Each call overwrites the text of the
 * previous one.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DisplayBounds.h"
#include "ResultHolders.h"
#include "platform/Export.h"

BOOL CALLBACK monitorEnumCallback(HMONITOR, HDC, LPRECT bounds, LPARAM data) {
  auto* listing = reinterpret_cast<DisplayBoundsListing*>(data);
  if (listing->full) return FALSE;
  char entry[64];  // a separator and four numbers of up to 11 characters
  const int length = std::snprintf(entry, sizeof entry, "%s%d,%d,%d,%d", listing->entries > 0 ? ";" : "",
                                   int(bounds->left), int(bounds->top), int(bounds->right), int(bounds->bottom));
  // Equality is refused too, since the terminator needs a byte: at position 1000 of 1024, 23
  // characters fit and 24 do not.
  if (length < 0 || length >= int(sizeof entry) || listing->position + length >= listing->size) {
    listing->full = true;
    return FALSE;
  }
  std::memcpy(listing->buffer + listing->position, entry, size_t(length));
  listing->position += length;
  ++listing->entries;
  return TRUE;
}

LIBRARY_EXPORT const char* LIBRARY_CALL getDisplayBoundsList() {
  if (displayBoundsListString == nullptr) {
    displayBoundsListString = static_cast<char*>(std::malloc(DISPLAY_BOUNDS_LIST_SIZE));
    if (displayBoundsListString == nullptr) return emptyText;
  }
  DisplayBoundsListing listing = {displayBoundsListString, DISPLAY_BOUNDS_LIST_SIZE, 0, 0, false};
  os::EnumDisplayMonitors(nullptr, nullptr, monitorEnumCallback, reinterpret_cast<LPARAM>(&listing));
  displayBoundsListString[listing.position] = 0;
  return displayBoundsListString;
}
