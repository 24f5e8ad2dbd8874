#pragma once
// The wide command line as Windows gives it: the process's arguments (UTF-8 on
// Linux) as one line of wide text, quoted so that CommandLineToArgvW gives them back.
#include "platform/Types.h"

typedef void* HLOCAL;

namespace os {
// Built once; owned by the process, as on Windows.
const WCHAR* GetCommandLineW();
// Splits with the Windows rules; one block, released with LocalFree.
WCHAR** CommandLineToArgvW(const WCHAR* commandLine, int* count);
HLOCAL LocalFree(HLOCAL block);
}
