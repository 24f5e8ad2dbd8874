#pragma once
// Wide text of the platform and UTF-8, as owned strings.
#include <string>

#include "platform/Text.h"

using WideText = std::basic_string<WCHAR>;

std::string toUtf8(const WCHAR* text);
inline std::string toUtf8(const WideText& text) { return toUtf8(text.c_str()); }
WideText toWide(const std::string& text);
