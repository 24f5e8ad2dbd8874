#pragma once
// Wide text and the UTF-8 code-page conversions: the Windows API itself.
#include <windows.h>

#define WIDE_TEXT(s) L##s

namespace os {
using ::MultiByteToWideChar;
using ::WideCharToMultiByte;
}
