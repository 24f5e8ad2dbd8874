// A hundred runs in one process, each answered by a simulated server on loopback,
// leave the open handles (and, with glibc, the heap) where they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ServerSimulator.h"

#include "ScratchDirectory.h"
#include "platform/Export.h"
#include "platform/Handles.h"
#include "platform/Text.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(_WIN32)
#include <winternl.h>

#include <vector>
#endif

LIBRARY_EXPORT WCHAR* LIBRARY_CALL discover();

namespace {

#if defined(_WIN32)
// Wine answers GetProcessHandleCount with 0, but fills the handle count of the
// system's process list.
DWORD handlesFromProcessList() {
  using Query = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
  auto query = reinterpret_cast<Query>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return 0;
  std::vector<unsigned char> buffer(1 << 20);
  ULONG needed = 0;
  if (query(SystemProcessInformation, buffer.data(), ULONG(buffer.size()), &needed) < 0) return 0;
  const auto self = reinterpret_cast<HANDLE>(uintptr_t(GetCurrentProcessId()));
  for (size_t at = 0;;) {
    const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + at);
    if (entry->UniqueProcessId == self) return entry->HandleCount;
    if (entry->NextEntryOffset == 0) return 0;
    at += entry->NextEntryOffset;
  }
}
#endif

DWORD openHandles() {
  DWORD count = 0;
  os::GetProcessHandleCount(os::GetCurrentProcess(), &count);
#if defined(_WIN32)
  if (count == 0) count = handlesFromProcessList();
#endif
  return count;
}

// -1: not measured on this target.
long long heapInUse() {
#if defined(__GLIBC__)
  return static_cast<long long>(mallinfo2().uordblks);
#else
  return -1;
#endif
}

TEST(NoLeak, HundredRunsLeaveHandlesAndHeapWhereTheyWere) {
  ScratchDirectory scratch;
  SimulatorOptions options;
  options.servers[0].payload = "steady";
  ServerSimulator simulator(options);
  scratch.write("discovery.cfg",
                "MULTICAST_GROUP_IP 127.0.0.1 MULTICAST_GROUP_PORT " + std::to_string(simulator.port()) + " TIMEOUT 40");
  size_t runs = 0;
  auto runAndSettle = [&](int count) {
    for (int i = 0; i < count; ++i) std::free(discover());
    runs += size_t(count);
    ASSERT_TRUE(simulator.waitForAnswers(runs, 10000));
    ASSERT_TRUE(simulator.waitUntilIdle(10000));
  };
  runAndSettle(2);
  const DWORD handlesBefore = openHandles();
  const long long heapBefore = heapInUse();
  // Wine reports no handle count, and only glibc reports the heap.
  if (handlesBefore == 0 && heapBefore < 0) GTEST_SKIP() << "neither handles nor heap can be measured here";
  runAndSettle(100);
  if (handlesBefore > 0) {
    EXPECT_EQ(openHandles(), handlesBefore);
  }
  if (heapBefore >= 0) {
    // Every leaked block is at least 16 bytes; a hundred of them would show.
    EXPECT_LE(heapInUse() - heapBefore, 1024);
  }
  size_t acknowledged = 0;
  for (const SentAnswer& answer : simulator.answers()) acknowledged += answer.acknowledged ? 1 : 0;
  EXPECT_GT(acknowledged, runs / 2) << "most runs should have kept an answer";
}

}  // namespace
