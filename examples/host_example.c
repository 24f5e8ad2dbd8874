/* host_example [LIBRARY_DIRECTORY]
 *
 * Loads Gethwick and libOrmund by file name from LIBRARY_DIRECTORY (default: the
 * directory of this program), writes a UTF-8 file and reads it back, prints its
 * SHA-1, then runs one discovery and prints the services document.
 * The discovery uses ./discovery.cfg: without one it queries 225.0.0.1 on the network. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Gethwick.h"
#include "Ormund.h"

/* The only platform-specific part: loading a library and finding an export. */
#ifdef _WIN32
#include <windows.h>
#define ORMUND_FILE "libOrmund.dll"
#define GETHWICK_FILE "Gethwick.dll"
#define SEPARATOR "\\"
#define SEARCHED_DIRECTORY "" /* a bare name is looked for beside the program first */
typedef HMODULE Library;
static Library open_library(const char* path) { return LoadLibraryA(path); }
static void* find_export(Library library, const char* name) { return (void*)GetProcAddress(library, name); }
static void close_library(Library library) { FreeLibrary(library); }
#else
#include <dlfcn.h>
#define ORMUND_FILE "libOrmund.so"
#define GETHWICK_FILE "libGethwick.so"
#define SEPARATOR "/"
#define SEARCHED_DIRECTORY "./"
typedef void* Library;
static Library open_library(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* find_export(Library library, const char* name) { return dlsym(library, name); }
static void close_library(Library library) { dlclose(library); }
#endif

static char directory[1024];

static Library load(const char* file) {
  char path[1200];
  snprintf(path, sizeof path, "%s%s", directory, file);
  Library library = open_library(path);
  if (library == NULL) fprintf(stderr, "host_example: cannot load %s\n", path);
  return library;
}

/* Wide text from ASCII, unit by unit (C99 has no 16-bit literals). */
static void widen(const char* ascii, GethwickWideChar* wide) {
  while ((*wide++ = (GethwickWideChar)(unsigned char)*ascii++) != 0) {
  }
}

/* Prints wide text, with units outside ASCII as \uXXXX. */
static void print_wide(const GethwickWideChar* text) {
  for (; *text != 0; ++text) {
    if (*text < 0x80) putchar((char)*text);
    else printf("\\u%04X", (unsigned)*text);
  }
  putchar('\n');
}

static size_t wide_length(const GethwickWideChar* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

static int use_gethwick(void) {
  Library gethwick = load(GETHWICK_FILE);
  if (gethwick == NULL) return 1;
  GethwickWriteUTF8StringToFileFunction write_file = (GethwickWriteUTF8StringToFileFunction)find_export(gethwick, "writeUTF8StringToFile");
  GethwickReadUTF8StringFromFileFunction read_file = (GethwickReadUTF8StringFromFileFunction)find_export(gethwick, "readUTF8StringFromFile");
  GethwickSha1Function sha1_of = (GethwickSha1Function)find_export(gethwick, "sha1");
  if (write_file == NULL || read_file == NULL || sha1_of == NULL) {
    fprintf(stderr, "host_example: %s lacks an export\n", GETHWICK_FILE);
    close_library(gethwick);
    return 1;
  }

  GethwickWideChar path[32], text[64];
  widen("example.txt", path);
  widen("Hello from a C host, caf?", text);
  text[24] = 0x00E9; /* the '?' becomes U+00E9, two bytes in the file */

  write_file(path, text);
  const GethwickWideChar* back = read_file(path); /* the library's buffer: copy it if you keep it */
  int same = wide_length(back) == wide_length(text) && memcmp(back, text, wide_length(text) * sizeof *text) == 0;
  printf("read back: ");
  print_wide(back);
  printf("round trip: %s\n", same ? "same text" : "DIFFERENT TEXT");
  printf("sha1 of example.txt: %s\n", sha1_of(path));
  close_library(gethwick);
  return same ? 0 : 1;
}

static int use_ormund(void) {
  Library ormund = load(ORMUND_FILE);
  if (ormund == NULL) return 1;
  OrmundDiscoverFunction discover_services = (OrmundDiscoverFunction)find_export(ormund, "discover");
  if (discover_services == NULL) {
    fprintf(stderr, "host_example: %s lacks discover\n", ORMUND_FILE);
    close_library(ormund);
    return 1;
  }
  OrmundWideChar* document = discover_services(); /* blocks for TIMEOUT; ours to free */
  printf("services: ");
  print_wide(document);
  free(document);
  close_library(ormund);
  return 0;
}

int main(int argc, char** argv) {
  const char* base = argc > 1 ? argv[1] : argv[0];
  if (argc > 1) {
    snprintf(directory, sizeof directory, "%s" SEPARATOR, base);
  } else {
    const char* slash = strrchr(base, '/');
    const char* backslash = strrchr(base, '\\');
    if (backslash != NULL && (slash == NULL || backslash > slash)) slash = backslash;
    if (slash != NULL) snprintf(directory, sizeof directory, "%.*s", (int)(slash - base + 1), base);
    else strcpy(directory, SEARCHED_DIRECTORY);
  }
  int status = use_gethwick();
  if (use_ormund() != 0) status = 1;
  return status;
}
