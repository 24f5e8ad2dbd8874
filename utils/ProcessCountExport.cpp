// How many running processes have a given executable file name.
#include <cstdio>
#include <cstring>

#include "platform/Export.h"
#include "platform/Modules.h"
#include "platform/Processes.h"

namespace {
// Both types carry WINAPI because the looked-up functions use that calling convention; a mismatch
// would upset the stack in a 32-bit build.
typedef HANDLE(WINAPI* CreateSnapshotFunction)(DWORD flags, DWORD processId);
typedef BOOL(WINAPI* ReadProcessFunction)(HANDLE snapshot, PROCESSENTRY32* entry);

const DWORD NAME_OFFSET = 36;
}  // namespace

// Walks a snapshot of the process list and counts exact, case-sensitive matches of the part after
// the last backslash. A failed lookup or snapshot also gives 0, with a line on the console to tell
// it from no match.
LIBRARY_EXPORT int LIBRARY_CALL getNumProcessOccurrences(const char* executableName) {
  if (executableName == nullptr) return 0;
  int count = 0;
  HMODULE kernel = os::GetModuleHandleA("kernel32.dll");
  if (kernel == nullptr) {
    std::puts("KERNEL is null.");
    return 0;
  }
  auto createSnapshot = reinterpret_cast<CreateSnapshotFunction>(
      reinterpret_cast<void*>(os::GetProcAddress(kernel, "CreateToolhelp32Snapshot")));
  auto readFirst =
      reinterpret_cast<ReadProcessFunction>(reinterpret_cast<void*>(os::GetProcAddress(kernel, "Process32First")));
  auto readNext =
      reinterpret_cast<ReadProcessFunction>(reinterpret_cast<void*>(os::GetProcAddress(kernel, "Process32Next")));
  if (createSnapshot == nullptr || readFirst == nullptr || readNext == nullptr) {
    std::puts("SetLastError(ERROR_PROC_NOT_FOUND)");
    return 0;
  }
  HANDLE snapshot = createSnapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    std::puts("INVALID_HANDLE_VALUE");
    return 0;
  }
  PROCESSENTRY32 entry;
  // The first read fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  if (!readFirst(snapshot, &entry)) {
    std::puts("PROCESS FIRST FAILED");
    os::CloseHandle(snapshot);
    return 0;
  }
  do {
    // An entry too short to reach the name is skipped.
    if (entry.dwSize > NAME_OFFSET) {
      // Guarantees an end for the string searches below.
      entry.szExeFile[sizeof entry.szExeFile - 1] = 0;
      const char* backslash = std::strrchr(entry.szExeFile, '\\');
      const char* comparedName = backslash == nullptr ? entry.szExeFile : backslash + 1;
      if (std::strcmp(comparedName, executableName) == 0) ++count;
    }
    // Set again because the previous read may have changed it.
    entry.dwSize = sizeof entry;
  } while (readNext(snapshot, &entry));
  // Both ways out after a successful snapshot close it.
  os::CloseHandle(snapshot);
  return count;
}
