/*
 * Starts WinSock through a replaceable function pointer, so a substituted call can drive the path
 * where a nonzero result becomes a SocketException.
 */
#include "NetworkStartup.h"

#include <exception>

#include "SocketException.h"

namespace {
NetworkStartupCall startupCall = os::WSAStartup;
}

void setNetworkStartupForTesting(NetworkStartupCall call) {
  // Null puts the platform's call back.
  startupCall = call != nullptr ? call : os::WSAStartup;
}

void startWinSock() {
  try {
    WSADATA data;
    if (startupCall(MAKEWORD(2, 2), &data) != 0) throw SocketException("Unable to load WinSock DLL");
  } catch (const SocketException&) {
    throw;
  } catch (...) {
    std::terminate();
  }
}
