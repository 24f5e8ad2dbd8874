/*
 * Carries the wide file, directory and environment calls over to their Linux counterparts.
 * Arguments are converted to UTF-8 on the way in, and failures pass through one errno translation
 * on the way out. Environment values are kept as UTF-16 copies in a locked map, because callers
 * receive a pointer to them.
 */
#include "platform/Runtime.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

#include "platform/Text.h"

namespace {

std::string toUtf8(const WCHAR* text) {
  const int size = os::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The length -1 makes the terminator count, so "ab" measures 3 and is trimmed to 2 below; 1 is
  // an empty text and 0 a failure.
  if (size <= 1) return std::string();
  std::string out(size_t(size), '\0');
  os::WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(size_t(size - 1));
  return out;
}

std::u16string toUtf16(const char* text) {
  const int count = os::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (count <= 1) return std::u16string();
  std::u16string out(size_t(count), u'\0');
  os::MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], count);
  out.resize(size_t(count - 1));
  return out;
}

// The Windows C runtime has no number for these failures, or another meaning for the
// Linux number; it reports them as follows.
int windowsErrorNumber(int error) {
  switch (error) {
    // Opening a directory for writing fails with this on Linux, so it gives the same EACCES as the
    // check in _wfopen.
    case EISDIR:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return EACCES;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ENOENT;
    case EDQUOT:
      return ENOSPC;
    default:
      return error;
  }
}

std::mutex environmentLock;
// The last value read for each name; an entry changes only when its variable does.
std::map<std::string, std::u16string> environmentCopies;

}  // namespace

namespace os {

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
  if (path == nullptr || mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  FILE* file = std::fopen(toUtf8(path).c_str(), toUtf8(mode).c_str());
  if (file == nullptr) {
    errno = windowsErrorNumber(errno);
    return nullptr;
  }
  struct stat status;
  // Linux lets fopen open a directory for reading, so the directory is detected only after
  // opening.
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    // Set after fclose, which may change errno itself.
    errno = EACCES;
    return nullptr;
  }
  return file;
}

int _wmkdir(const WCHAR* path) {
  if (path == nullptr) {
    errno = EINVAL;
    return -1;
  }
  // The process's umask still removes bits from this mode.
  if (mkdir(toUtf8(path).c_str(), 0777) == 0) return 0;
  errno = windowsErrorNumber(errno);
  return -1;
}

WCHAR* _wgetenv(const WCHAR* name) {
  if (name == nullptr) return nullptr;
  const std::string key = toUtf8(name);
  std::lock_guard<std::mutex> guard(environmentLock);
  const char* value = std::getenv(key.c_str());
  if (value == nullptr) {
    environmentCopies.erase(key);
    return nullptr;
  }
  std::u16string converted = toUtf16(value);
  std::u16string& copy = environmentCopies[key];
  // An unchanged value is not assigned, so pointers from earlier calls stay valid; map entries do
  // not move when others are added.
  if (copy != converted) copy = std::move(converted);
  return &copy[0];
}

}  // namespace os
