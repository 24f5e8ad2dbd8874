#pragma once
// The wide command line of the process and its splitting into arguments.
#include <windows.h>
#include <shellapi.h>

namespace os {
using ::CommandLineToArgvW;
using ::GetCommandLineW;
using ::LocalFree;
}
