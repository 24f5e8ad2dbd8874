#include "DiscoveryRun.h"

#include "NetworkStartup.h"
#include "ResultDocument.h"

// Placeholder until the run arrives: starts the network stack and reports no server.
std::string runDiscovery() {
  startWinSock();
  return wrapServices(buildServiceList({}));
}
