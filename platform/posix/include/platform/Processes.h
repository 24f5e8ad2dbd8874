/*
 * Declares a process list that is taken once and then walked: create a snapshot, read it with
 * Process32First and Process32Next, and release it with CloseHandle.
 */
#pragma once
// The tool-help process snapshot, in its 8-bit form with the 32-bit Windows layout.
#include <cstddef>

#include "platform/Types.h"

#define TH32CS_SNAPPROCESS 0x00000002u
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(intptr_t(-1)))
#define MAX_PATH 260

struct PROCESSENTRY32 {
  // Set by the caller to the record's size before the first read; a value below 296 makes the read
  // fail.
  DWORD dwSize;
  DWORD cntUsage;
  DWORD th32ProcessID;
  uint32_t th32DefaultHeapID;
  DWORD th32ModuleID;
  DWORD cntThreads;
  DWORD th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  char szExeFile[MAX_PATH];
};
static_assert(sizeof(PROCESSENTRY32) == 296, "the 32-bit Windows layout");
static_assert(offsetof(PROCESSENTRY32, szExeFile) == 36, "the name begins at byte 36");

namespace os {
HANDLE WINAPI CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
BOOL WINAPI Process32First(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL WINAPI Process32Next(HANDLE snapshot, PROCESSENTRY32* entry);
BOOL WINAPI CloseHandle(HANDLE handle);
}
