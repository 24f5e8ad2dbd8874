// An environment variable, a new directory and a line on the console.
#include <cerrno>
#include <cstdio>

#include "platform/Export.h"
#include "platform/Runtime.h"
#include "platform/Text.h"

LIBRARY_EXPORT WCHAR* LIBRARY_CALL getEnvironmentVariable(const WCHAR* name) {
  if (name == nullptr) return nullptr;
  return os::_wgetenv(name);
}

LIBRARY_EXPORT int LIBRARY_CALL createDirectory(const WCHAR* path) {
  if (path == nullptr) return EINVAL;
  if (os::_wmkdir(path) == 0) return 0;
  return errno;
}

LIBRARY_EXPORT int LIBRARY_CALL putString(const char* text) {
  if (text == nullptr) return EOF;
  return std::puts(text);
}
