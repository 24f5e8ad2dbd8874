#pragma once
// Conversions between UTF-8 and wide text. Each returns a new malloc block holding
// the converted text and its terminator; the caller frees it. Invalid input is
// replaced by U+FFFD, never rejected. Null input counts as empty text.
#include "platform/Text.h"

WCHAR* UTF8StringToWcharString(const char* text);
char* wcharStringToUTF8String(const WCHAR* text);
