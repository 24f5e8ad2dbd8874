/*
 * Counts the process's open descriptors by listing /proc/self/fd.
 */
#include "platform/Handles.h"

#include <dirent.h>

namespace os {

// A fixed marker, not a real handle; it only has to match the check below.
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(intptr_t(-1)); }

BOOL GetProcessHandleCount(HANDLE process, DWORD* count) {
  if (process != GetCurrentProcess() || count == nullptr) return FALSE;
  DIR* directory = ::opendir("/proc/self/fd");
  if (directory == nullptr) return FALSE;
  DWORD entries = 0;
  while (const dirent* entry = ::readdir(directory)) {
    // Descriptors are listed by number, so this skips just "." and "..".
    if (entry->d_name[0] != '.') ++entries;
  }
  ::closedir(directory);
  *count = entries - 1;  // the descriptor of the listing itself
  return TRUE;
}

}  // namespace os
