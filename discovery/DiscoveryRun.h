#pragma once
#include <string>

// One discovery: query the group, collect answers until the time limit, and return
// the services document. Throws only SocketException.
std::string runDiscovery();
