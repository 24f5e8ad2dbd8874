#pragma once
// A UDP socket that sends to an IPv4 multicast group: the platform's interface,
// a time-to-live of 64, no loopback. It joins no group.
#include "Socket.h"

template <typename T>
class MulticastSocket : public Socket<T> {
 public:
  MulticastSocket(int32_t flags, uint16_t port, int32_t timeout) : Socket<T>(SOCKET_TYPE_UDP, flags, port, timeout) {}
  ~MulticastSocket() override {}

  // Failures are ignored: the platform's own setting stays in force.
  void setSocketOptions() override {
    onlySocketExceptionEscapes([this] {
      in_addr anyInterface;
      anyInterface.s_addr = htonl(INADDR_ANY);
      const unsigned char timeToLive = 64;
      const unsigned char loopback = 0;
      os::setsockopt(this->handle, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&anyInterface),
                     sizeof anyInterface);
      os::setsockopt(this->handle, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&timeToLive), 1);
      os::setsockopt(this->handle, IPPROTO_IP, IP_MULTICAST_LOOP, reinterpret_cast<const char*>(&loopback), 1);
    });
  }
};
