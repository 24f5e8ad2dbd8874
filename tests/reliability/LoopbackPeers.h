#pragma once
// Raw loopback peers for the hostile-peer tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Sockets.h"

// A blocking TCP connection to 127.0.0.1:port from the given loopback source address;
// INVALID_SOCKET when it cannot be made.
SOCKET connectFrom(const char* source, uint16_t port);

// Sends all bytes, pausing pauseMs after every piece of pieceSize bytes.
int sendSlowly(SOCKET connection, const std::string& bytes, size_t pieceSize, int pauseMs);

// Closes with a reset instead of an orderly shutdown.
void closeWithReset(SOCKET connection);

// A complete 2007-byte answer whose payload is the given text.
std::string answerWithPayload(const std::string& payload);

// Receives the query datagram in place of the multicast group, lets a test act on
// the announced port first, then passes the query on to a simulator.
class QueryTap {
 public:
  QueryTap();
  ~QueryTap();
  QueryTap(const QueryTap&) = delete;
  QueryTap& operator=(const QueryTap&) = delete;

  uint16_t port() const { return port_; }
  // The announced port of the first valid query within timeoutMs, or 0.
  uint16_t waitForQuery(int timeoutMs);
  // Sends the query that arrived to 127.0.0.1:port.
  void forwardTo(uint16_t port);

 private:
  SOCKET socket_;
  uint16_t port_ = 0;
  std::string query_;
};
