/* libOrmund: finds the servers of the Talvern service on the local network.
 * Load libOrmund.dll (Windows) or libOrmund.so (Linux) by file name and bind
 * "discover", or link the import library. Plain C, usable from C and C++. */
#ifndef ORMUND_H
#define ORMUND_H

#if defined(_WIN32)
#include <stddef.h>
#define ORMUND_CALL __cdecl
typedef wchar_t OrmundWideChar;
#else
#define ORMUND_CALL
#if defined(__cplusplus)
typedef char16_t OrmundWideChar;
#else
#include <stdint.h>
typedef uint16_t OrmundWideChar;
#endif
#endif
/* OrmundWideChar: one UTF-16 code unit (16 bits); wide text ends with a zero unit. */

#ifdef __cplusplus
extern "C" {
#endif

/* Blocks for the TIMEOUT of "discovery.cfg" (2000 ms by default), then returns the
 * services document as wide text (null only when memory runs out). Not concurrently
 * with itself.
 * Ownership: the caller owns the block and releases it with free() of the C runtime
 * the library uses (msvcrt.dll on Windows). The text is untrusted network input. */
typedef OrmundWideChar* (ORMUND_CALL *OrmundDiscoverFunction)(void);

#ifndef ORMUND_NO_PROTOTYPES
OrmundWideChar* ORMUND_CALL discover(void); /* caller frees with free(); no overlap with itself */
#endif

#ifdef __cplusplus
}
#endif

#endif
