#pragma once
// BSD sockets with their WinSock meaning: handles closed by closesocket, SO_RCVTIMEO
// given as a 32-bit millisecond count, no SIGPIPE from send. Nothing needs starting.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>

#include "platform/Types.h"

typedef int SOCKET;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)
#define MAKEWORD(low, high) ((WORD)(((BYTE)(low)) | ((WORD)((BYTE)(high))) << 8))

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
using ::accept;
using ::bind;
using ::getsockname;
using ::inet_addr;
using ::inet_ntoa;
using ::listen;
using ::recv;
using ::recvfrom;
using ::select;
using ::sendto;
using ::socket;

// Accepts any version from 1.0 on and reports at most 2.2, as WinSock does.
int WSAStartup(WORD requestedVersion, WSADATA* data);
int closesocket(SOCKET handle);
// SO_RCVTIMEO and SO_SNDTIMEO take a DWORD of milliseconds (0: no limit); the count
// is unsigned, so a negative int32 given as the value means about 49.7 days.
int setsockopt(SOCKET handle, int level, int name, const char* value, int length);
int send(SOCKET handle, const char* data, int length, int flags);
}
