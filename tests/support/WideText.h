#pragma once
// Wide text helpers for tests: owned copies and readable failure output.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Text.h"

using WideString = std::basic_string<WCHAR>;

inline WideString wide(const char16_t* text) {
  WideString out;
  for (; *text != 0; ++text) out.push_back(WCHAR(*text));
  return out;
}

inline std::string describeUnits(const WideString& text) {
  std::string out;
  char unit[8];
  for (WCHAR c : text) {
    std::snprintf(unit, sizeof unit, "%04X ", unsigned(c));
    out += unit;
  }
  return out;
}

// Takes a malloc block of wide text and frees it.
inline WideString adoptWide(WCHAR* block) {
  WideString out = block == nullptr ? WideString() : WideString(block);
  std::free(block);
  return out;
}
