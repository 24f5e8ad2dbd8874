// Writing, appending and reading UTF-8 text files, and appending bytes from hex digits.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ResultHolders.h"
#include "WideString.h"
#include "platform/Export.h"
#include "platform/Runtime.h"

namespace {

// Opens the file in the given mode and writes the text as UTF-8 without a terminator; both callers
// pass a binary mode, so line ends stay as they are in the text. The converted copy is freed here,
// and std::free accepts the null of a failed conversion.
void storeText(const WCHAR* path, const WCHAR* text, const WCHAR* mode) {
  if (path == nullptr || text == nullptr) return;
  FILE* file = os::_wfopen(path, mode);
  if (file == nullptr) return;
  char* converted = wcharStringToUTF8String(text);
  if (converted != nullptr) std::fwrite(converted, 1, std::strlen(converted), file);
  std::free(converted);
  std::fclose(file);
}

int digitValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return 0;
}

// The size by seeking, or -1 when it cannot be had or does not fit a signed 32-bit count.
long fileSize(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  // The limit leaves room for the terminator the reader adds, and the seek back lets reading start
  // at the first byte.
  if (size < 0 || size > long(INT_MAX) - 1 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return size;
}

}  // namespace

LIBRARY_EXPORT void LIBRARY_CALL writeUTF8StringToFile(const WCHAR* path, const WCHAR* text) {
  storeText(path, text, WIDE_TEXT("wb"));
}

LIBRARY_EXPORT void LIBRARY_CALL appendUTF8StringToFile(const WCHAR* path, const WCHAR* text) {
  storeText(path, text, WIDE_TEXT("ab"));
}

LIBRARY_EXPORT void LIBRARY_CALL appendHexToFile(const WCHAR* path, const char* digits) {
  if (path == nullptr || digits == nullptr) return;
  FILE* file = os::_wfopen(path, WIDE_TEXT("ab"));
  if (file == nullptr) return;
  unsigned char bytes[1024];
  size_t filled = 0;
  // An odd last digit is left out: "4f5" gives one pair, 16 * 4 + 15 = 79.
  const size_t pairs = std::strlen(digits) / 2;
  for (size_t k = 0; k < pairs; ++k) {
    bytes[filled++] = static_cast<unsigned char>(16 * digitValue(digits[2 * k]) + digitValue(digits[2 * k + 1]));
    // A full buffer is written and refilled from the start, so its size does not limit the number
    // of digits.
    if (filled == sizeof bytes) {
      std::fwrite(bytes, 1, filled, file);
      filled = 0;
    }
  }
  if (filled > 0) std::fwrite(bytes, 1, filled, file);
  std::fclose(file);
}

LIBRARY_EXPORT const WCHAR* LIBRARY_CALL readUTF8StringFromFile(const WCHAR* path) {
  if (path == nullptr) return emptyWideText;
  FILE* file = os::_wfopen(path, WIDE_TEXT("rb"));
  if (file == nullptr) return emptyWideText;
  const long size = fileSize(file);
  char* bytes = size < 0 ? nullptr : static_cast<char*>(std::malloc(size_t(size) + 1));
  if (bytes == nullptr) {
    std::fclose(file);
    return emptyWideText;
  }
  const size_t delivered = std::fread(bytes, 1, size_t(size), file);
  // The terminator goes after the bytes really read, which can be fewer than the size.
  bytes[delivered] = 0;
  std::fclose(file);
  // This ends the life of the previous call's result; a caller that still needs it must have
  // copied it.
  std::free(wcharString);
  wcharString = UTF8StringToWcharString(bytes);
  std::free(bytes);
  return wcharString != nullptr ? wcharString : emptyWideText;
}
