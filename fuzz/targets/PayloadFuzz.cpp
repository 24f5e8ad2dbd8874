// getPayload on any answer: the length field read as atoi reads it, bounded to 0 to
// 2000, and exactly that many bytes from offset 7, never past the answer.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "WireFormat.h"

namespace {

size_t expectedLength(const char* answer, size_t size) {
  std::string text(answer + PAYLOAD_LENGTH_OFFSET, answer + size);  // a copy ends the scan
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = std::min<size_t>(value * 10 + size_t(text[i] - '0'), 100000);
  }
  return negative ? 0 : std::min<size_t>(value, MAX_PAYLOAD);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte fills what the input leaves of the 2007 bytes, so that digit runs
  // up to the very end are easy to reach.
  const char fill = size > 0 ? char(data[0]) : 0;
  // Its own heap block, so that a read past the answer is caught.
  auto answer = std::make_unique<TalvernDiscoveryResponsePacket>();
  std::memset(answer->bytes, fill, sizeof answer->bytes);
  if (size > 1) std::memcpy(answer->bytes, data + 1, std::min(size - 1, sizeof answer->bytes));

  const std::string payload = getPayload(*answer);
  FUZZ_CHECK(payload.size() == expectedLength(answer->bytes, sizeof answer->bytes));
  FUZZ_CHECK(payload == std::string(answer->bytes + PAYLOAD_OFFSET, payload.size()));
  return 0;
}
