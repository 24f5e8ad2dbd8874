#include "TimeoutSetting.h"

#include <fstream>
#include <limits>
#include <string>

namespace {

// A number ends at its first non-digit, and the next key starts there; a value that
// cannot be read or lies out of range changes nothing.
bool readNumber(std::istream& in, long long low, long long high, long long& value) {
  long long read = 0;
  if (!(in >> read)) {
    in.clear();
    return false;
  }
  if (read < low || read > high) return false;
  value = read;
  return true;
}

}  // namespace

int32_t readTimeoutSetting(const char* fileName) {
  long long timeout = DEFAULT_TIMEOUT_MS;
  std::ifstream file(fileName);
  std::string key;
  while (file >> key) {
    long long ignored = 0;
    if (key == "TIMEOUT") {
      readNumber(file, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), timeout);
    } else if (key == "MULTICAST_GROUP_PORT" || key == "UDP_LISTEN_PORT") {
      readNumber(file, 0, 65535, ignored);
    } else if (key == "MULTICAST_GROUP_IP") {
      file >> key;
    }
  }
  return int32_t(timeout);
}
