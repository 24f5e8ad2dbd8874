/*
 * Converts in two passes: the first only measures, then a malloc block of that size is filled by
 * the second. Empty input and failed conversions give an empty text rather than null, so null
 * means only that memory ran out.
 */
#include "WideString.h"

#include <cstdlib>
#include <cstring>

namespace {

template <typename Unit>
Unit* emptyText() {
  auto* block = static_cast<Unit*>(std::malloc(sizeof(Unit)));
  if (block != nullptr) block[0] = 0;
  return block;
}

// A truncated sequence at the very end can take the terminator with it; the block
// then needs one more unit for it.
template <typename Unit>
Unit* terminate(Unit* block, int count) {
  if (block[count - 1] == 0) return block;
  auto* grown = static_cast<Unit*>(std::realloc(block, (count + 1) * sizeof(Unit)));
  if (grown == nullptr) {
    // A failed realloc leaves the old block allocated.
    std::free(block);
    return nullptr;
  }
  grown[count] = 0;
  return grown;
}

}  // namespace

WCHAR* UTF8StringToWcharString(const char* text) {
  if (text == nullptr || text[0] == 0) return emptyText<WCHAR>();
  // Length -1 reads up to the terminator and counts it too: "ab" gives 3.
  const int count = os::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (count <= 0) return emptyText<WCHAR>();
  auto* block = static_cast<WCHAR*>(std::malloc(count * sizeof(WCHAR)));
  if (block == nullptr) return nullptr;
  // A count that differs from the first pass means the block can't be relied on, so it is dropped
  // for an empty text.
  if (os::MultiByteToWideChar(CP_UTF8, 0, text, -1, block, count) != count) {
    std::free(block);
    return emptyText<WCHAR>();
  }
  return terminate(block, count);
}

char* wcharStringToUTF8String(const WCHAR* text) {
  if (text == nullptr || text[0] == 0) return emptyText<char>();
  const int size = os::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return emptyText<char>();
  auto* block = static_cast<char*>(std::malloc(size));
  if (block == nullptr) return nullptr;
  if (os::WideCharToMultiByte(CP_UTF8, 0, text, -1, block, size, nullptr, nullptr) != size) {
    std::free(block);
    return emptyText<char>();
  }
  return terminate(block, size);
}
