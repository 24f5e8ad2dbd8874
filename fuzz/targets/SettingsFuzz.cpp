// readSettings on any file contents: it ends, changes nothing when no key occurs,
// takes the group address from one whole token of the file, and reading the same
// file again on top of its own result changes nothing more.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "DiscoverySettings.h"
#include "FuzzCheck.h"

namespace {

bool sameRecord(const DiscoverySettings& a, const DiscoverySettings& b) {
  return a.groupIp == b.groupIp && a.groupPort == b.groupPort && a.listenPort == b.listenPort &&
         a.timeout == b.timeout;
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/ormund-fuzz-settings-" + std::to_string(getpid()) + ".cfg";
  const std::string content(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << content;

  DiscoverySettings start;
  start.groupIp = "start";
  start.groupPort = 1111;
  start.listenPort = 2222;
  start.timeout = -3333;
  DiscoverySettings record = start;
  readSettings(record, path.c_str());

  const bool anyKey = content.find("MULTICAST_GROUP_IP") != std::string::npos ||
                      content.find("MULTICAST_GROUP_PORT") != std::string::npos ||
                      content.find("UDP_LISTEN_PORT") != std::string::npos ||
                      content.find("TIMEOUT") != std::string::npos;
  if (!anyKey) FUZZ_CHECK(sameRecord(record, start));
  if (record.groupIp != start.groupIp) {
    FUZZ_CHECK(!record.groupIp.empty());
    for (char c : record.groupIp) FUZZ_CHECK(!isSpace(c));
    FUZZ_CHECK(content.find(record.groupIp) != std::string::npos);
  }

  DiscoverySettings again = record;
  readSettings(again, path.c_str());
  FUZZ_CHECK(sameRecord(again, record));
  std::remove(path.c_str());
  return 0;
}
