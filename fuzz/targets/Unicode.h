#pragma once
// Reference rules for the fuzz targets, written from the Unicode definitions and
// independent of the converters under test.
#include <cstddef>
#include <string>

#include "platform/Types.h"

using Units = std::basic_string<WCHAR>;

// Well-formed UTF-8 by the table of well-formed byte sequences.
inline bool isWellFormedUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned char b = *p;
    size_t trail;
    unsigned char low = 0x80, high = 0xBF;
    if (b < 0x80) trail = 0;
    else if (b >= 0xC2 && b <= 0xDF) trail = 1;
    else if (b == 0xE0) { trail = 2; low = 0xA0; }
    else if (b == 0xED) { trail = 2; high = 0x9F; }
    else if (b >= 0xE1 && b <= 0xEF) trail = 2;
    else if (b == 0xF0) { trail = 3; low = 0x90; }
    else if (b == 0xF4) { trail = 3; high = 0x8F; }
    else if (b >= 0xF1 && b <= 0xF3) trail = 3;
    else return false;
    if (size_t(end - p) <= trail) return false;
    for (size_t i = 1; i <= trail; ++i) {
      const unsigned char c = p[i];
      const unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
      if (c < lo || c > hi) return false;
    }
    p += trail + 1;
  }
  return true;
}

inline bool isHighSurrogate(WCHAR u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(WCHAR u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text with every surrogate that has no partner replaced by U+FFFD.
inline Units withLoneSurrogatesReplaced(const Units& text) {
  Units out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      out += text[i];
      out += text[++i];
    } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
      out += WCHAR(0xFFFD);
    } else {
      out += text[i];
    }
  }
  return out;
}

inline bool hasLoneSurrogate(const Units& text) { return withLoneSurrogatesReplaced(text) != text; }
