/*
 * Declares the two conversions between UTF-8 and UTF-16 that the command line and the runtime
 * calls use, each called once to measure and once to fill.
 */
#pragma once
// UTF-8 code-page conversions with the results of the Windows converters.
#include "platform/Types.h"

#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x00000008u
#define WC_ERR_INVALID_CHARS 0x00000080u

namespace os {
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* input, int inputLength,
                        WCHAR* output, int outputUnits);
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* input, int inputLength,
                        char* output, int outputBytes, const char* defaultChar, BOOL* usedDefault);
}
