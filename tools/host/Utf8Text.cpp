/*
 * Wraps converters that return malloc blocks: the text is copied into a string, the block is
 * freed, and a null result becomes an empty string.
 */
#include "Utf8Text.h"

#include <cstdlib>

#include "WideString.h"

std::string toUtf8(const WCHAR* text) {
  char* block = wcharStringToUTF8String(text);
  std::string out = block == nullptr ? std::string() : std::string(block);
  std::free(block);
  return out;
}

WideText toWide(const std::string& text) {
  WCHAR* block = UTF8StringToWcharString(text.c_str());
  WideText out = block == nullptr ? WideText() : WideText(block);
  std::free(block);
  return out;
}
