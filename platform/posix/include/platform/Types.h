#pragma once
// The Windows base types the libraries use, with their Windows sizes.
#include <cstdint>

typedef char16_t WCHAR;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int32_t BOOL;
typedef int32_t LONG;
typedef const char* LPCSTR;
typedef void* HANDLE;
typedef void* HMODULE;
typedef intptr_t LPARAM;
typedef void (*FARPROC)();

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define WINAPI
#define CALLBACK

#define WIDE_TEXT(s) u##s
