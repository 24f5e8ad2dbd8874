#pragma once
// WinSock 2 itself.
#include <winsock2.h>
#include <ws2tcpip.h>

namespace os {
using ::accept;
using ::bind;
using ::closesocket;
using ::getsockname;
using ::inet_addr;
using ::inet_ntoa;
using ::listen;
using ::recv;
using ::recvfrom;
using ::select;
using ::send;
using ::sendto;
using ::setsockopt;
using ::socket;
using ::WSAStartup;
}
