#pragma once
#include "platform/Sockets.h"

// Starts WinSock 2.2 for the process, or throws "Unable to load WinSock DLL".
// Runs on every open; the library never cleans up.
void startWinSock();

// Test seam: the start-up call that startWinSock makes. Not reachable from the exports.
using NetworkStartupCall = int(WINAPI*)(WORD version, WSADATA* data);
void setNetworkStartupForTesting(NetworkStartupCall call);
