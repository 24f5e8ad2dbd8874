#include "platform/Sockets.h"

#include <cstring>
#include <sys/time.h>
#include <unistd.h>

namespace os {

int WSAStartup(WORD requestedVersion, WSADATA* data) {
  const BYTE major = requestedVersion & 0xFF;
  const BYTE minor = requestedVersion >> 8;
  if (major == 0) return 10092;     // WSAVERNOTSUPPORTED
  if (data == nullptr) return 10014;  // WSAEFAULT
  std::memset(data, 0, sizeof *data);
  const bool above = major > 2 || (major == 2 && minor >= 2);
  data->wVersion = above ? MAKEWORD(2, 2) : requestedVersion;
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "WinSock 2.0");
  std::strcpy(data->szSystemStatus, "Running");
  return 0;
}

int closesocket(SOCKET handle) { return ::close(handle); }

int setsockopt(SOCKET handle, int level, int name, const char* value, int length) {
  if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
    if (value == nullptr || length < int(sizeof(DWORD))) return SOCKET_ERROR;
    DWORD ms;
    std::memcpy(&ms, value, sizeof ms);
    timeval limit{};
    limit.tv_sec = ms / 1000;
    limit.tv_usec = (ms % 1000) * 1000;
    return ::setsockopt(handle, level, name, &limit, sizeof limit);
  }
  return ::setsockopt(handle, level, name, value, socklen_t(length));
}

int send(SOCKET handle, const char* data, int length, int flags) {
  return int(::send(handle, data, size_t(length), flags | MSG_NOSIGNAL));
}

}  // namespace os
