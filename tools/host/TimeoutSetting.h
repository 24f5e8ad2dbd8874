#pragma once
// The TIMEOUT that a discovery run will use, read from the settings file the way the
// library reads it, so that the tool can show how long the call has left.
#include <cstdint>

constexpr int32_t DEFAULT_TIMEOUT_MS = 2000;

int32_t readTimeoutSetting(const char* fileName);
