#pragma once
// The wide-character file, directory and environment calls of the Windows C runtime.
// Paths, modes and names are UTF-16 and go to the system as UTF-8; errno carries the
// numbers the Windows C runtime would give.
#include <cerrno>
#include <cstdio>

#include "platform/Types.h"

namespace os {
// Refuses a directory with EACCES, as the Windows C runtime does.
FILE* _wfopen(const WCHAR* path, const WCHAR* mode);
// Creates the last element of the path only: EEXIST if it exists, ENOENT if the way
// to it does not.
int _wmkdir(const WCHAR* path);
// The value as UTF-16, or null when the variable is not set. The pointer stays valid
// until the variable changes; calls may overlap.
WCHAR* _wgetenv(const WCHAR* name);
}
