/*
 * Loads the Ormund library as a host would and checks that discover returns a services document
 * and that two internal names are not exported.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "LoadedLibrary.h"
#include "ScratchDirectory.h"
#include "WideText.h"

namespace {

using DiscoverFunction = WCHAR*();

TEST(OrmundLibrary, ExportsDiscoverWhichReturnsAServicesDocument) {
  ScratchDirectory scratch;
  // Loopback only, and short: no datagram leaves the machine.
  scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1\nTIMEOUT 200\n");
  LoadedLibrary library(ORMUND_FILE_NAME);
  auto* discover = library.bind<DiscoverFunction>("discover");
  ASSERT_NE(discover, nullptr);
  WCHAR* first = discover();
  WCHAR* second = discover();
  ASSERT_NE(first, nullptr);
  // Both results are still held here, so different addresses show that each call returns its own
  // buffer, which the host releases with std::free.
  EXPECT_NE(first, second);
  EXPECT_EQ(WideString(first), wide(u"<services></services>")) << describeUnits(first);
  std::free(first);
  std::free(second);
}

TEST(OrmundLibrary, ExportsNothingElseByThoseNames) {
  LoadedLibrary library(ORMUND_FILE_NAME);
  EXPECT_EQ(library.bind<DiscoverFunction>("discoverUtf8"), nullptr);
  EXPECT_EQ(library.bind<DiscoverFunction>("runDiscovery"), nullptr);
}

}  // namespace
