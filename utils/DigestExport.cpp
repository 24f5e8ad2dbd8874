// The SHA-1 digest of a file as 40 lower-case hexadecimal digits.
#include <cstdio>

#include "ResultHolders.h"
#include "Sha1.h"
#include "platform/Export.h"
#include "platform/Runtime.h"

LIBRARY_EXPORT const char* LIBRARY_CALL sha1(const WCHAR* path) {
  if (path == nullptr) return emptyText;
  FILE* file = os::_wfopen(path, WIDE_TEXT("rb"));
  if (file == nullptr) return emptyText;
  SHA1Context context;
  SHA1Init(&context);
  unsigned char chunk[16384];
  while (!std::feof(file)) {
    const size_t delivered = std::fread(chunk, 1, sizeof chunk, file);
    // A digest of part of the file would pass for the whole: a failed read gives none.
    if (std::ferror(file)) {
      std::fclose(file);
      return emptyText;
    }
    SHA1Update(&context, chunk, uint32_t(delivered));
  }
  unsigned char digest[20];
  SHA1Final(digest, &context);
  std::fclose(file);
  for (int i = 0; i < 20; ++i) std::snprintf(returnBuffer + 2 * i, 3, "%02x", digest[i]);
  return returnBuffer;
}
