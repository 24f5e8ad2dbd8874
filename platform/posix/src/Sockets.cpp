/*
 * Gives POSIX sockets the WinSock calling conventions: a failed call returns a negative result
 * with the reason in errno, and WSAGetLastError translates that errno when asked. Arguments
 * rejected before the kernel sees them set errno too, so their errors take the same route, while
 * WSAStartup returns its error code directly. Sends, receives, accept and select share one retry
 * loop, which hides interrupting signals from callers. Since errno alone carries the reason, it
 * must be asked for before another call overwrites it.
 */
#include "platform/Sockets.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Repeats a call that a signal interrupted before it did anything.
template <typename Call>
auto uninterrupted(Call&& call) {
  for (;;) {
    const auto result = call();
    // Any other error returns with errno untouched, ready for WSAGetLastError.
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

namespace os {

int WSAStartup(WORD requestedVersion, WSADATA* data) {
  const BYTE major = requestedVersion & 0xFF;
  const BYTE minor = requestedVersion >> 8;
  if (major == 0) return 10092;     // WSAVERNOTSUPPORTED
  if (data == nullptr) return 10014;  // WSAEFAULT
  std::memset(data, 0, sizeof *data);
  // Grants the lower of the request and 2.2: 1.1 is echoed back, while 3.0 gets 2.2.
  const bool above = major > 2 || (major == 2 && minor >= 2);
  data->wVersion = above ? MAKEWORD(2, 2) : requestedVersion;
  data->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(data->szDescription, "WinSock 2.0");
  std::strcpy(data->szSystemStatus, "Running");
  return 0;
}

int WSAGetLastError() {
  switch (errno) {
    // A non-blocking connect still under way gives EINPROGRESS, where WinSock reports
    // WSAEWOULDBLOCK.
    case EWOULDBLOCK:
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case ECONNRESET: return WSAECONNRESET;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    // Several low errno values match WinSock's offsets: EINVAL is 22 on Linux and gives 10022,
    // WSAEINVAL.
    default: return 10000 + errno;
  }
}

// Not retried on EINTR: Linux has already released the descriptor, and a second close could hit
// one that another thread just opened.
int closesocket(SOCKET handle) { return ::close(handle); }

int setsockopt(SOCKET handle, int level, int name, const char* value, int length) {
  if (level == SOL_SOCKET && name == SO_RCVLOWAT) {
    errno = ENOPROTOOPT;
    return SOCKET_ERROR;
  }
  if (level == SOL_SOCKET && (name == SO_RCVTIMEO || name == SO_SNDTIMEO)) {
    if (value == nullptr || length < int(sizeof(DWORD))) {
      errno = EFAULT;
      return SOCKET_ERROR;
    }
    // WinSock passes timeouts as a DWORD of milliseconds, POSIX as a timeval: 1500 becomes 1 s and
    // 500000 us. Zero means no timeout in both. The copy avoids assuming that value is aligned.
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
  // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which by default
  // ends the process.
  return int(uninterrupted([&] { return ::send(handle, data, size_t(length), flags | MSG_NOSIGNAL); }));
}

int sendto(SOCKET handle, const char* data, int length, int flags, const sockaddr* to, socklen_t toLength) {
  return int(uninterrupted(
      [&] { return ::sendto(handle, data, size_t(length), flags | MSG_NOSIGNAL, to, toLength); }));
}

int recv(SOCKET handle, char* data, int length, int flags) {
  return int(uninterrupted([&] { return ::recv(handle, data, size_t(length), flags); }));
}

SOCKET accept(SOCKET handle, sockaddr* from, socklen_t* fromLength) {
  return uninterrupted([&] { return ::accept(handle, from, fromLength); });
}

int select(int count, fd_set* read, fd_set* write, fd_set* error, timeval* limit) {
  // Linux leaves the time not yet waited in *limit, so the next try waits only that;
  // the sets are restored, since a failed call may have changed them.
  const fd_set readSet = read != nullptr ? *read : fd_set{};
  const fd_set writeSet = write != nullptr ? *write : fd_set{};
  const fd_set errorSet = error != nullptr ? *error : fd_set{};
  return uninterrupted([&] {
    if (read != nullptr) *read = readSet;
    if (write != nullptr) *write = writeSet;
    if (error != nullptr) *error = errorSet;
    return ::select(count, read, write, error, limit);
  });
}

int recvfrom(SOCKET handle, char* data, int length, int flags, sockaddr* from, socklen_t* fromLength) {
  // The type must be known first, because on a TCP socket Linux takes MSG_TRUNC as an order to
  // discard the data.
  int type = 0;
  socklen_t typeLength = sizeof type;
  if (::getsockopt(handle, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_DGRAM) {
    // MSG_TRUNC makes the call report the datagram's real length.
    const ssize_t size = uninterrupted(
        [&] { return ::recvfrom(handle, data, size_t(length), flags | MSG_TRUNC, from, fromLength); });
    // A 1500-byte datagram read into 512 bytes reports 1500, so the call fails as in WinSock, with
    // the first 512 bytes already in data. A failed receive gives -1 and falls through to the
    // return.
    if (size > length) {
      errno = EMSGSIZE;
      return SOCKET_ERROR;
    }
    return int(size);
  }
  return int(uninterrupted([&] { return ::recvfrom(handle, data, size_t(length), flags, from, fromLength); }));
}

int ioctlsocket(SOCKET handle, long command, unsigned long* argument) {
  if (command != long(FIONBIO) || argument == nullptr) {
    errno = EINVAL;
    return SOCKET_ERROR;
  }
  // Reads the flags first so that setting or clearing O_NONBLOCK keeps the others.
  const int current = ::fcntl(handle, F_GETFL);
  if (current < 0) return SOCKET_ERROR;
  const int wanted = *argument != 0 ? (current | O_NONBLOCK) : (current & ~O_NONBLOCK);
  return ::fcntl(handle, F_SETFL, wanted) < 0 ? SOCKET_ERROR : 0;
}

}  // namespace os
