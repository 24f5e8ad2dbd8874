#include "TimeoutSetting.h"

#include "DiscoverySettings.h"

// The library's own reader, on top of the built-in defaults.
int32_t readTimeoutSetting(const char* fileName) {
  DiscoverySettings record;
  readSettings(record, fileName);
  return record.timeout;
}
