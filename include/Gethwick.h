/* Gethwick: host utilities (UTF-8 text files, hex bytes, a directory, an environment
 * variable, a console line, SHA-1 of a file, a process count, the monitor rectangles).
 * Load Gethwick.dll (Windows) or libGethwick.so (Linux) by file name and bind the
 * exports by name, or link the import library. Plain C, usable from C and C++.
 *
 * Every pointer an export returns belongs to the library: never free it, never write
 * through it, and copy it before the next call of the same export. Arguments are
 * only read during the call; a null argument gives the export's failure result.
 * readUTF8StringFromFile, sha1 and getDisplayBoundsList must each not run
 * concurrently with itself; everything else may overlap. */
#ifndef GETHWICK_H
#define GETHWICK_H

#if defined(_WIN32)
#include <stddef.h>
#define GETHWICK_CALL __cdecl
typedef wchar_t GethwickWideChar;
#else
#define GETHWICK_CALL
#if defined(__cplusplus)
typedef char16_t GethwickWideChar;
#else
#include <stdint.h>
typedef uint16_t GethwickWideChar;
#endif
#endif
/* GethwickWideChar: one UTF-16 code unit (16 bits); wide text ends with a zero unit. */

#ifdef __cplusplus
extern "C" {
#endif

typedef void (GETHWICK_CALL *GethwickAppendHexToFileFunction)(const GethwickWideChar* path, const char* digits);
typedef void (GETHWICK_CALL *GethwickAppendUTF8StringToFileFunction)(const GethwickWideChar* path, const GethwickWideChar* text);
typedef int (GETHWICK_CALL *GethwickCreateDirectoryFunction)(const GethwickWideChar* path);
typedef const char* (GETHWICK_CALL *GethwickGetDisplayBoundsListFunction)(void);
typedef const GethwickWideChar* (GETHWICK_CALL *GethwickGetEnvironmentVariableFunction)(const GethwickWideChar* name);
typedef int (GETHWICK_CALL *GethwickGetNumProcessOccurrencesFunction)(const char* executableName);
typedef int (GETHWICK_CALL *GethwickPutStringFunction)(const char* text);
typedef const GethwickWideChar* (GETHWICK_CALL *GethwickReadUTF8StringFromFileFunction)(const GethwickWideChar* path);
typedef const char* (GETHWICK_CALL *GethwickSha1Function)(const GethwickWideChar* path);
typedef void (GETHWICK_CALL *GethwickWriteUTF8StringToFileFunction)(const GethwickWideChar* path, const GethwickWideChar* text);

#ifndef GETHWICK_NO_PROTOTYPES
/* Ordinal 1. Appends the bytes the hex digit pairs spell; a file that cannot be opened gets nothing. No result. */
void GETHWICK_CALL appendHexToFile(const GethwickWideChar* path, const char* digits);
/* Ordinal 2. Appends the text as UTF-8. No result, nothing to release. */
void GETHWICK_CALL appendUTF8StringToFile(const GethwickWideChar* path, const GethwickWideChar* text);
/* Ordinal 3. Creates one directory: 0, or the C runtime's errno value. Nothing to release. */
int GETHWICK_CALL createDirectory(const GethwickWideChar* path);
/* Ordinal 4. "left,top,right,bottom;..." in a library buffer, rewritten by the next call. No overlap with itself. */
const char* GETHWICK_CALL getDisplayBoundsList(void);
/* Ordinal 5. The value in the C runtime's environment table, or null; copy it at once, never free it. */
const GethwickWideChar* GETHWICK_CALL getEnvironmentVariable(const GethwickWideChar* name);
/* Ordinal 6. Running processes whose executable file name equals the name exactly; 0 on failure. */
int GETHWICK_CALL getNumProcessOccurrences(const char* executableName);
/* Ordinal 7. Writes the text and a line end to standard output: the result of puts. */
int GETHWICK_CALL putString(const char* text);
/* Ordinal 8. The file's content in a library buffer, freed by the next call that opens its file; "" on failure. No overlap with itself. */
const GethwickWideChar* GETHWICK_CALL readUTF8StringFromFile(const GethwickWideChar* path);
/* Ordinal 9. 40 lower-case hex digits in a library buffer, rewritten by the next call; "" on failure. No overlap with itself. */
const char* GETHWICK_CALL sha1(const GethwickWideChar* path);
/* Ordinal 10. Replaces the file's content with the text as UTF-8. No result, nothing to release. */
void GETHWICK_CALL writeUTF8StringToFile(const GethwickWideChar* path, const GethwickWideChar* text);
#endif

#ifdef __cplusplus
}
#endif

#endif
