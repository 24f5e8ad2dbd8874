#pragma once
// WinSock 2 itself.
#include <winsock2.h>
#include <ws2tcpip.h>

namespace os {
using ::accept;
using ::bind;
using ::closesocket;
using ::connect;
using ::getsockname;
using ::getsockopt;
using ::inet_addr;
using ::inet_ntoa;
using ::ioctlsocket;
using ::listen;
using ::recv;
using ::recvfrom;
using ::select;
using ::send;
using ::sendto;
using ::setsockopt;
using ::shutdown;
using ::socket;
using ::WSAGetLastError;
using ::WSAStartup;
}
