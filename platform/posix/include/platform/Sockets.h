#pragma once
// BSD sockets with their WinSock meaning: handles closed by closesocket, SO_RCVTIMEO
// given as a 32-bit millisecond count, no SIGPIPE from send, SO_RCVLOWAT refused,
// an oversize datagram reported as an error rather than cut short, WinSock error
// codes from WSAGetLastError, and waits that a signal interrupts go on (Windows has
// no signals). Nothing needs starting.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>

#include "platform/Types.h"

typedef int SOCKET;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | ((WORD)((BYTE)(high))) << 8))

#define SD_RECEIVE SHUT_RD
#define SD_SEND SHUT_WR
#define SD_BOTH SHUT_RDWR

#define WSAEWOULDBLOCK 10035
#define WSAEMSGSIZE 10040
#define WSAENOPROTOOPT 10042
#define WSAECONNRESET 10054
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061

struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  char szDescription[257];
  char szSystemStatus[129];
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
};

namespace os {
using ::bind;
using ::connect;
using ::getsockname;
using ::getsockopt;
using ::inet_addr;
using ::inet_ntoa;
using ::listen;
using ::shutdown;
using ::socket;

// Accepts any version from 1.0 on and reports at most 2.2, as WinSock does.
int WSAStartup(WORD requestedVersion, WSADATA* data);
// The WinSock code of the last failure of this thread (EINPROGRESS reads as
// WSAEWOULDBLOCK, as a non-blocking connect reports it there).
int WSAGetLastError();
int closesocket(SOCKET handle);
// SO_RCVTIMEO and SO_SNDTIMEO take a DWORD of milliseconds (0: no limit); the count
// is unsigned, so a negative int32 given as the value means about 49.7 days.
// SO_RCVLOWAT fails with WSAENOPROTOOPT: WinSock does not offer it.
int setsockopt(SOCKET handle, int level, int name, const char* value, int length);
int send(SOCKET handle, const char* data, int length, int flags);
int sendto(SOCKET handle, const char* data, int length, int flags, const sockaddr* to, socklen_t toLength);
int recv(SOCKET handle, char* data, int length, int flags);
SOCKET accept(SOCKET handle, sockaddr* from, socklen_t* fromLength);
// The time value is relative; an interrupted wait goes on for the time left.
int select(int count, fd_set* read, fd_set* write, fd_set* error, timeval* limit);
// A datagram longer than the buffer fails with WSAEMSGSIZE instead of arriving cut short.
int recvfrom(SOCKET handle, char* data, int length, int flags, sockaddr* from, socklen_t* fromLength);
// FIONBIO switches non-blocking mode, as on WinSock.
int ioctlsocket(SOCKET handle, long command, unsigned long* argument);
}
