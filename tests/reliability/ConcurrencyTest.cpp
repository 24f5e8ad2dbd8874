// The exports that may overlap, from 8 threads at once (run under ThreadSanitizer by
// the tsan preset). Each of readUTF8StringFromFile, sha1, getDisplayBoundsList and
// discover must not overlap itself, so one thread alone calls them, beside the rest.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GethwickExports.h"
#include "LoadedLibrary.h"
#include "ScratchDirectory.h"
#include "WideString.h"
#include "WideText.h"

namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 100;

std::string contentOf(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(ConcurrentExports, EightThreadsCallingTheExportsThatMayOverlap) {
  ScratchDirectory scratch;
  scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT 9\nTIMEOUT 20\n");
  scratch.write("shared.txt", "shared text \xC3\xA9");
  // Set before any thread starts, since changing the environment while other threads read it is a
  // data race.
  setenv("ORMUND_CONCURRENCY_PROBE", "probe", 1);
  LoadedLibrary gethwickLibrary(GETHWICK_FILE_NAME);
  LoadedLibrary ormundLibrary(ORMUND_FILE_NAME);
  const GethwickExports gethwick(gethwickLibrary);
  auto* discover = ormundLibrary.bind<WCHAR*()>("discover");
  // These fatal checks come before the threads exist: leaving the test early with joinable threads
  // would end the program.
  ASSERT_TRUE(gethwick.complete());
  ASSERT_NE(discover, nullptr);

  // The threads only count their failures here, and the main thread checks the sum once they have
  // been joined.
  std::atomic<int> failures{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int thread = 0; thread < THREADS; ++thread) {
    // The index is captured by value, because the loop goes on changing its variable while the
    // thread runs.
    threads.emplace_back([&, thread] {
      while (!go) std::this_thread::yield();
      // A file per thread, so the calls overlap in the library but not on the same file.
      const std::string own = "thread" + std::to_string(thread) + ".txt";
      const WideString path = widen(own);
      for (int round = 0; round < ROUNDS; ++round) {
        // Starts the file over in every round, so the two appends below never pile up.
        gethwick.writeUTF8StringToFile(path.c_str(), WIDE_TEXT("\u00E9"));
        gethwick.appendUTF8StringToFile(path.c_str(), WIDE_TEXT("x"));
        gethwick.appendHexToFile(path.c_str(), "4142");
        // Thread and round make the name unique, such as dir3-7, so every creation must succeed
        // with 0.
        const WideString directory = widen("dir" + std::to_string(thread) + "-" + std::to_string(round));
        if (gethwick.createDirectory(directory.c_str()) != 0) ++failures;
        if (gethwick.getEnvironmentVariable(WIDE_TEXT("ORMUND_CONCURRENCY_PROBE")) == nullptr) ++failures;
        if (gethwick.putString("") < 0) ++failures;
        if (gethwick.getNumProcessOccurrences("no-such-executable.exe") != 0) ++failures;
        char* utf8 = wcharStringToUTF8String(path.c_str());
        WCHAR* back = UTF8StringToWcharString(utf8);
        if (WideString(back) != path) ++failures;
        // Both conversions return blocks that the caller frees, unlike the text from
        // readUTF8StringFromFile() below, which is not freed here.
        std::free(back);
        std::free(utf8);
        // One fixed thread makes these calls, so none of them can overlap itself while the other
        // seven threads keep running.
        if (thread == 0) {
          if (WideString(gethwick.readUTF8StringFromFile(WIDE_TEXT("shared.txt"))) != wide(u"shared text \u00E9")) ++failures;
          if (std::string(gethwick.sha1(WIDE_TEXT("shared.txt"))).size() != 40) ++failures;
          if (gethwick.getDisplayBoundsList() == nullptr) ++failures;
        }
        // Runs in rounds 0, 10 and so on up to 90, ten discoveries in all, and frees each returned
        // document.
        if (thread == 1 && round % 10 == 0) std::free(discover());
      }
    });
  }
  // Releases the waiting threads together, so the first ones do not finish before the last ones
  // have started.
  go = true;
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(failures, 0);
  for (int thread = 0; thread < THREADS; ++thread) {
    // What the last round leaves: two bytes for the accented letter, then x, then AB from the hex
    // text 4142.
    EXPECT_EQ(contentOf("thread" + std::to_string(thread) + ".txt"), "\xC3\xA9xAB") << thread;
  }
}

}  // namespace
