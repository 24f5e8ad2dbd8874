// Every export called many times in one process: nothing is left allocated beyond the
// blocks the libraries keep on purpose (reachable while they are loaded), and no file
// or socket stays open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "GethwickExports.h"
#include "LoadedLibrary.h"
#include "OpenDescriptors.h"
#include "ScratchDirectory.h"
#include "WideText.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Leaks so far, while the libraries and their state are still loaded.
void expectNoLeak() {
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "see the leak report above";
#endif
}

TEST(Leaks, EveryGethwickExportAThousandTimes) {
  ScratchDirectory scratch;
  scratch.write("present.txt", "caf\xC3\xA9 \xF0\x9F\x98\x80");
  LoadedLibrary library(GETHWICK_FILE_NAME);
  const GethwickExports gethwick(library);
  ASSERT_TRUE(gethwick.complete());
  const int descriptors = openDescriptorCount();
  setenv("ORMUND_LEAK_PROBE", "value", 1);

  for (int call = 0; call < 1000; ++call) {
    const WideString name = widen("file" + std::to_string(call % 10) + ".txt");
    gethwick.writeUTF8StringToFile(name.c_str(), WIDE_TEXT("h\u00E9llo"));
    gethwick.appendUTF8StringToFile(name.c_str(), WIDE_TEXT(" w\u00F6rld"));
    gethwick.appendHexToFile(name.c_str(), "4a0b7");
    EXPECT_NE(gethwick.readUTF8StringFromFile(name.c_str())[0], 0);
    EXPECT_EQ(gethwick.readUTF8StringFromFile(WIDE_TEXT("missing.txt"))[0], 0);
    EXPECT_EQ(std::string(gethwick.sha1(WIDE_TEXT("present.txt"))).size(), 40u);
    EXPECT_EQ(gethwick.sha1(WIDE_TEXT("missing.txt"))[0], 0);
    const WideString directory = widen("directory" + std::to_string(call));
    EXPECT_EQ(gethwick.createDirectory(directory.c_str()), 0);
    EXPECT_NE(gethwick.createDirectory(directory.c_str()), 0);
    EXPECT_NE(gethwick.getEnvironmentVariable(WIDE_TEXT("ORMUND_LEAK_PROBE")), nullptr);
    EXPECT_EQ(gethwick.getEnvironmentVariable(WIDE_TEXT("ORMUND_LEAK_PROBE_UNSET")), nullptr);
    EXPECT_GE(gethwick.putString(""), 0);
    EXPECT_EQ(gethwick.getNumProcessOccurrences("no-such-executable.exe"), 0);
    EXPECT_NE(gethwick.getDisplayBoundsList(), nullptr);
  }

  EXPECT_EQ(openDescriptorCount(), descriptors) << "a file was left open";
  expectNoLeak();
}

TEST(Leaks, TwoHundredShortDiscoverRuns) {
  ScratchDirectory scratch;
  // Loopback only; nobody answers, the listener still opens and the query goes out.
  scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT 9\nTIMEOUT 5\n");
  LoadedLibrary library(ORMUND_FILE_NAME);
  auto* discover = library.bind<WCHAR*()>("discover");
  ASSERT_NE(discover, nullptr);
  const int descriptors = openDescriptorCount();
  for (int run = 0; run < 200; ++run) {
    const WideString document = adoptWide(discover());
    ASSERT_EQ(document, wide(u"<services></services>"));
  }
  // The error path on every run: the platform refuses to send to port 0.
  scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT 0\nTIMEOUT 5\n");
  for (int run = 0; run < 200; ++run) {
    const WideString document = adoptWide(discover());
    ASSERT_EQ(document.rfind(wide(u"<services><error>"), 0), 0u) << describeUnits(document);
  }
  EXPECT_EQ(openDescriptorCount(), descriptors) << "a socket was left open";
  expectNoLeak();
}

}  // namespace
