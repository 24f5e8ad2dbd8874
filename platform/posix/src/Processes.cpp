#include "platform/Processes.h"

// Not yet read from /proc: the snapshot cannot be taken.
namespace os {
HANDLE WINAPI CreateToolhelp32Snapshot(DWORD, DWORD) { return INVALID_HANDLE_VALUE; }
BOOL WINAPI Process32First(HANDLE, PROCESSENTRY32*) { return FALSE; }
BOOL WINAPI Process32Next(HANDLE, PROCESSENTRY32*) { return FALSE; }
BOOL WINAPI CloseHandle(HANDLE) { return FALSE; }
}
