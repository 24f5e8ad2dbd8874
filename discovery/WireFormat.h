#pragma once
// The three discovery messages: the 18-byte query, the 2007-byte answer, the
// 4-byte acknowledgement.
#include <string>

struct DiscoverySettings;

constexpr int QUERY_SIZE = 18;
constexpr float PROTOCOL_VERSION = 1.0f;
constexpr int MAX_PAYLOAD = 2000;
constexpr int ACK_SIZE = 4;
constexpr char ACK_TEXT[ACK_SIZE + 1] = "MXBR";

// A plain block; making one leaves its bytes as they were.
struct TalvernDiscoveryResponsePacket {
  TalvernDiscoveryResponsePacket() {}
  char bytes[2007];
};
static_assert(sizeof(TalvernDiscoveryResponsePacket) == 2007, "the answer is 2007 bytes");

constexpr int PAYLOAD_LENGTH_OFFSET = 4;
constexpr int PAYLOAD_OFFSET = 7;

// "MXBQ", the listen port as decimal text with a zero byte, the version as "%f".
void buildQueryPacket(char* block, const DiscoverySettings& settings, float version);

// The payload bytes, zero bytes included, as long as the length field says (0 to 2000).
std::string getPayload(const TalvernDiscoveryResponsePacket& answer);
