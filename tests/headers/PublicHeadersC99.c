/* Both headers together in strict C99, the function pointer types matching the
 * prototypes. */
#include "Gethwick.h"
#include "Ormund.h"

/* C99 has no static assertion, so a false condition gives the array a size of -1, which does not
   compile. */
typedef char wide_units_are_16_bits[sizeof(OrmundWideChar) == 2 && sizeof(GethwickWideChar) == 2 ? 1 : -1];

/* Each initialisation makes the compiler compare a prototype with its published pointer type; a
   mismatch in parameters, result or calling convention is diagnosed here. */
static OrmundDiscoverFunction discover_pointer = discover;
static GethwickAppendHexToFileFunction append_hex_pointer = appendHexToFile;
static GethwickAppendUTF8StringToFileFunction append_text_pointer = appendUTF8StringToFile;
static GethwickCreateDirectoryFunction create_directory_pointer = createDirectory;
static GethwickGetDisplayBoundsListFunction bounds_pointer = getDisplayBoundsList;
static GethwickGetEnvironmentVariableFunction environment_pointer = getEnvironmentVariable;
static GethwickGetNumProcessOccurrencesFunction processes_pointer = getNumProcessOccurrences;
static GethwickPutStringFunction put_string_pointer = putString;
static GethwickReadUTF8StringFromFileFunction read_pointer = readUTF8StringFromFile;
static GethwickSha1Function sha1_pointer = sha1;
static GethwickWriteUTF8StringToFileFunction write_pointer = writeUTF8StringToFile;

int public_headers_c99_count(void);
/* Reading the pointers keeps them from being unused, and their initialisers make the linker
   resolve the exported names. With all of them set the result is 11. */
int public_headers_c99_count(void) {
  return (discover_pointer != 0) + (append_hex_pointer != 0) + (append_text_pointer != 0) +
         (create_directory_pointer != 0) + (bounds_pointer != 0) + (environment_pointer != 0) +
         (processes_pointer != 0) + (put_string_pointer != 0) + (read_pointer != 0) + (sha1_pointer != 0) +
         (write_pointer != 0);
}
