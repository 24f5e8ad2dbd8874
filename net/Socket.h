#pragma once
// IPv4 UDP sockets and TCP listeners that receive fixed-size packets of type T.
// Objects are made with new, opened once, closed explicitly, then deleted; the
// destructor never closes the handle.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iostream>

#include "ExceptionBoundary.h"
#include "ListenBacklog.h"
#include "NetworkStartup.h"
#include "ReceivedPacket.h"
#include "SocketException.h"
#include "platform/Sockets.h"

constexpr int32_t SOCKET_TYPE_UDP = 1;
constexpr int32_t SOCKET_TYPE_TCP = 2;
constexpr int32_t SOCKET_FLAG_BIND = 1;

// How long an accepted connection may stay silent before its packet is given up.
constexpr int32_t ANSWER_IDLE_LIMIT_MS = 500;

template <typename T>
class Socket {
 public:
  Socket(int32_t type, int32_t flags, uint16_t port, int32_t timeout)
      : port(port), timeout(timeout), handle(INVALID_SOCKET), type(type), flags(flags) {}

  virtual void setSocketOptions() {}
  virtual ~Socket() {}

  virtual void open() {
    onlySocketExceptionEscapes([this] {
      startWinSock();
      if (type == SOCKET_TYPE_UDP) {
        handle = os::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
      } else if (type == SOCKET_TYPE_TCP) {
        handle = os::socket(AF_INET, SOCK_STREAM, 0);
      } else {
        throw SocketException("Unknown socket type");
      }
      if (handle == INVALID_SOCKET) throw SocketException("Socket creation failed");
      if (type == SOCKET_TYPE_TCP) {
        const int reuse = 1;
        if (os::setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse),
                           sizeof reuse) < 0) {
          throw SocketException("setSockOpt() failed");
        }
      }
      if ((flags & SOCKET_FLAG_BIND) != 0) bindAndListen();
      setSocketOptions();
      setTimeout(handle, timeout);
    });
  }

  virtual void close() { os::closesocket(handle); }

  virtual void sendPacket(const char* data, int32_t length, const char* address) {
    onlySocketExceptionEscapes([&] {
      if (type == SOCKET_TYPE_TCP) throw SocketException("sendPacket not supported for SOCKET_TYPE_TCP");
      sockaddr_in destination;
      std::memset(&destination, 0, sizeof destination);
      destination.sin_family = AF_INET;
      destination.sin_addr.s_addr = os::inet_addr(address);
      destination.sin_port = htons(port);
      if (os::sendto(handle, data, length, 0, reinterpret_cast<const sockaddr*>(&destination),
                     sizeof destination) < 0) {
        throw SocketException("Error in sendto() - Check destination address and port");
      }
    });
  }

  // UDP: one datagram. TCP: waits at most timeoutMs (negative: the object's
  // timeout) for one connection, reads one packet, replies when it came whole.
  virtual ReceivedPacket<T>* receivePacket(const char* reply, int32_t replyLength, int32_t timeoutMs) {
    return onlySocketExceptionEscapes([&] {
      auto* record = new ReceivedPacket<T>();
      try {
        receiveInto(*record, reply, replyLength, timeoutMs);
      } catch (const SocketException&) {
        delete record;
        throw;
      }
      return record;
    });
  }

  uint16_t getPort() const { return port; }

  // Gives the handle a receive time limit; 0 leaves it untouched.
  void setTimeout(SOCKET target, int32_t ms) {
    onlySocketExceptionEscapes([&] {
      if (ms == 0) return;
      const DWORD limit = DWORD(ms);  // as WinSock reads the option: an unsigned count
      if (os::setsockopt(target, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit),
                         sizeof limit) < 0) {
        std::cout << "set timeout failed.." << std::strerror(errno) << std::endl;
        throw SocketException("set timeout failed");
      }
    });
  }

  void bindAndListen() {
    onlySocketExceptionEscapes([this] {
      sockaddr_in local;
      std::memset(&local, 0, sizeof local);
      local.sin_family = AF_INET;
      local.sin_addr.s_addr = htonl(INADDR_ANY);
      local.sin_port = htons(port);
      if (os::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) < 0) {
        throw SocketException("bind() failed");
      }
      socklen_t length = sizeof local;
      if (os::getsockname(handle, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        throw SocketException("getsockname() failed");
      }
      port = ntohs(local.sin_port);
      if (type == SOCKET_TYPE_TCP && os::listen(handle, LISTEN_BACKLOG) < 0) {
        throw SocketException("listen failed");
      }
    });
  }

  // Computed in 64 bits, so every int32 millisecond count converts exactly.
  static timeval toTimeval(int32_t ms) {
    const int64_t microseconds = int64_t(ms) * 1000;
    timeval value;
    value.tv_sec = decltype(value.tv_sec)(microseconds / 1000000);
    value.tv_usec = decltype(value.tv_usec)(microseconds % 1000000);
    return value;
  }

 protected:
  uint16_t port;
  int32_t timeout;
  SOCKET handle;
  int32_t type;
  int32_t flags;

 private:
  void receiveInto(ReceivedPacket<T>& record, const char* reply, int32_t replyLength, int32_t timeoutMs) {
    sockaddr_in sender;
    std::memset(&sender, 0, sizeof sender);
    socklen_t senderLength = sizeof sender;
    char* const into = reinterpret_cast<char*>(record.data);
    int received = 0;
    if (type == SOCKET_TYPE_TCP) {
      const int32_t limit = timeoutMs >= 0 ? timeoutMs : timeout;
      fd_set pending;
      FD_ZERO(&pending);
      FD_SET(handle, &pending);
      timeval wait = toTimeval(limit);
      const int ready = os::select(int(handle + 1), &pending, nullptr, nullptr, &wait);
      if (ready < 0) throw SocketException("select() failed ");
      if (ready == 0) {
        record.complete = false;
        return;
      }
      const SOCKET connection = os::accept(handle, reinterpret_cast<sockaddr*>(&sender), &senderLength);
      if (connection == INVALID_SOCKET) throw SocketException("accept() failed");
      try {
        setTimeout(connection, limit);
      } catch (const SocketException&) {
        os::closesocket(connection);
        throw;
      }
      const int lowWaterMark = int(sizeof(T));
      os::setsockopt(connection, SOL_SOCKET, SO_RCVLOWAT, reinterpret_cast<const char*>(&lowWaterMark),
                     sizeof lowWaterMark);
      received = receiveWhole(connection, into, limit);
      if (received == int(sizeof(T)) && replyLength > 0) os::send(connection, reply, replyLength, 0);
      os::closesocket(connection);
    } else {
      received = os::recvfrom(handle, into, int(sizeof(T)), 0, reinterpret_cast<sockaddr*>(&sender),
                              &senderLength);
    }
    if (type == SOCKET_TYPE_TCP || received != SOCKET_ERROR) record.senderAddress = os::inet_ntoa(sender.sin_addr);
    record.complete = received == int(sizeof(T));
  }

  // Receives until sizeof(T) bytes have arrived, the peer closes, an error occurs,
  // limitMs (if positive) has passed in total, or the peer has sent nothing for
  // ANSWER_IDLE_LIMIT_MS: TCP may deliver a packet in several segments, WinSock does
  // not wait for a low-water mark, and a peer that goes quiet must not hold the
  // listener while other servers wait behind it.
  static int receiveWhole(SOCKET connection, char* into, int32_t limitMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(limitMs);
    int received = 0;
    while (received < int(sizeof(T))) {
      int64_t waitUs = int64_t(ANSWER_IDLE_LIMIT_MS) * 1000;
      if (limitMs > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        waitUs = std::min<int64_t>(waitUs, left);
      }
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(connection, &readable);
      timeval wait;
      wait.tv_sec = decltype(wait.tv_sec)(waitUs / 1000000);
      wait.tv_usec = decltype(wait.tv_usec)(waitUs % 1000000);
      if (os::select(int(connection + 1), &readable, nullptr, nullptr, &wait) <= 0) break;
      const int count = os::recv(connection, into + received, int(sizeof(T)) - received, 0);
      if (count <= 0) break;
      received += count;
    }
    return received;
  }
};
