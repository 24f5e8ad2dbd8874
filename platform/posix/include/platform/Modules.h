#pragma once
// Libraries loaded by file name as Windows does it: a name without a directory is
// looked for beside the executable first. "kernel32.dll" is always loaded and binds
// the functions of this layer that stand in for it.
#include "platform/Types.h"

namespace os {
HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);
HMODULE GetModuleHandleA(LPCSTR moduleName);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
}
