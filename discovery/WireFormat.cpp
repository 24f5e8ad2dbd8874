/*
 * Writes the query and reads the payload out of an answer, both at fixed byte offsets.
 */
#include "WireFormat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DiscoverySettings.h"

void buildQueryPacket(char* block, const DiscoverySettings& settings, float version) {
  std::memset(block, 0, QUERY_SIZE);
  std::memcpy(block, "MXBQ", 4);
  // Six bytes hold the longest port, 65535, and its zero byte.
  std::snprintf(block + 4, 6, "%i", int(settings.listenPort));
  char versionText[32];
  std::snprintf(versionText, sizeof versionText, "%f", double(version));
  // Version 1.0 gives "1.000000", which fills bytes 10 to 17 with no terminator.
  std::memcpy(block + 10, versionText, std::min<size_t>(std::strlen(versionText), QUERY_SIZE - 10));
}

std::string getPayload(const TalvernDiscoveryResponsePacket& answer) {
  // Read as atoi would, but never past the last byte of the answer.
  const char* const end = answer.bytes + sizeof answer.bytes;
  const char* p = answer.bytes + PAYLOAD_LENGTH_OFFSET;
  while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  long length = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    // Growth stops above 2000, so long digit runs can't overflow: 99999 stops at 9999 and is then
    // cut to 2000.
    if (length <= MAX_PAYLOAD) length = length * 10 + (*p - '0');
  }
  if (negative) length = 0;
  if (length > MAX_PAYLOAD) length = MAX_PAYLOAD;
  return std::string(answer.bytes + PAYLOAD_OFFSET, size_t(length));
}
