// UTF-8 <-> UTF-16 for CP_UTF8, replacing invalid input as the Windows converters do
// without strict flags: each ill-formed UTF-8 sequence and each unpaired surrogate
// becomes one U+FFFD.
#include "platform/Text.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;

// Trailing bytes a lead byte announces (0: the byte cannot start a sequence).
int trailCount(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Decodes one sequence after its lead byte; advances next past the bytes that belong
// to it and returns the code point, or INVALID. A sequence cut off by the end of the
// input takes the rest of the input with it, as the Windows converter does.
constexpr char32_t INVALID = ~char32_t(0);

char32_t decodeSequence(unsigned char lead, const unsigned char*& next, const unsigned char* end) {
  static const unsigned char leadMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
  const int trail = trailCount(lead);
  char32_t cp = lead & leadMask[trail];
  if (trail == 0) return INVALID;
  if (end - next < trail) {
    next = end;
    return INVALID;
  }
  const unsigned char* last = next + trail;
  unsigned c;
  switch (trail) {
    case 3:
      if ((c = last[-3] ^ 0x80u) >= 0x40) return INVALID;
      cp = (cp << 6) | c;
      ++next;
      if (cp < 0x10) return INVALID;  // overlong four-byte form
      [[fallthrough]];
    case 2:
      if ((c = last[-2] ^ 0x80u) >= 0x40) return INVALID;
      cp = (cp << 6) | c;
      if (cp >= (0x110000 >> 6)) return INVALID;  // above U+10FFFF; byte not taken
      ++next;
      if (cp < 0x20) return INVALID;  // overlong three-byte form
      if (cp >= (0xD800 >> 6) && cp <= (0xDFFF >> 6)) return INVALID;  // surrogate
      [[fallthrough]];
    default:
      if ((c = last[-1] ^ 0x80u) >= 0x40) return INVALID;
      cp = (cp << 6) | c;
      ++next;
      if (cp < 0x80) return INVALID;  // overlong two-byte form
      return cp;
  }
}

// Calls unit(u) for each UTF-16 unit; returns false at the first invalid sequence
// when strict, true otherwise.
template <typename Emit>
bool decodeUtf8(const unsigned char* in, size_t length, bool strict, Emit&& unit) {
  const unsigned char* next = in;
  const unsigned char* end = in + length;
  while (next < end) {
    unsigned char lead = *next++;
    if (lead < 0x80) {
      unit(char16_t(lead));
      continue;
    }
    char32_t cp = decodeSequence(lead, next, end);
    if (cp == INVALID) {
      if (strict) return false;
      unit(REPLACEMENT);
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(char16_t(0xD800 + (cp >> 10)));
      unit(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      unit(char16_t(cp));
    }
  }
  return true;
}

// Calls byte(b) for each UTF-8 byte; same strictness rule as decodeUtf8.
template <typename Emit>
bool encodeUtf8(const char16_t* in, size_t length, bool strict, Emit&& byte) {
  for (size_t i = 0; i < length; ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (cp <= 0xDBFF && i + 1 < length && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
        ++i;
      } else {
        if (strict) return false;
        cp = REPLACEMENT;
      }
    }
    if (cp < 0x80) {
      byte(char(cp));
    } else if (cp < 0x800) {
      byte(char(0xC0 | (cp >> 6)));
      byte(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      byte(char(0xE0 | (cp >> 12)));
      byte(char(0x80 | ((cp >> 6) & 0x3F)));
      byte(char(0x80 | (cp & 0x3F)));
    } else {
      byte(char(0xF0 | (cp >> 18)));
      byte(char(0x80 | ((cp >> 12) & 0x3F)));
      byte(char(0x80 | ((cp >> 6) & 0x3F)));
      byte(char(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

// Counts first when no output is given (or to check room), then writes; as on
// Windows, a too-small output gives 0.
template <typename In, typename Out, typename Convert>
int convert(const In* input, int inputLength, Out* output, int outputCount, Convert&& run) {
  if (input == nullptr || inputLength == 0 || inputLength < -1 || outputCount < 0) return 0;
  if (outputCount > 0 && output == nullptr) return 0;
  size_t length = 0;
  if (inputLength == -1) {
    while (input[length] != 0) ++length;
    ++length;
  } else {
    length = size_t(inputLength);
  }
  size_t needed = 0;
  if (!run(length, [&needed](Out) { ++needed; })) return 0;
  if (needed > size_t(0x7FFFFFFF)) return 0;
  if (outputCount == 0) return int(needed);
  if (needed > size_t(outputCount)) return 0;
  Out* next = output;
  run(length, [&next](Out u) { *next++ = u; });
  return int(needed);
}

}  // namespace

namespace os {

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* input, int inputLength,
                        WCHAR* output, int outputUnits) {
  if (codePage != CP_UTF8 || (flags & ~MB_ERR_INVALID_CHARS) != 0) return 0;
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input);
  return convert(input, inputLength, output, outputUnits, [&](size_t length, auto&& unit) {
    return decodeUtf8(bytes, length, strict, unit);
  });
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* input, int inputLength,
                        char* output, int outputBytes, const char* defaultChar, BOOL* usedDefault) {
  if (codePage != CP_UTF8 || (flags & ~WC_ERR_INVALID_CHARS) != 0) return 0;
  if (defaultChar != nullptr || usedDefault != nullptr) return 0;
  const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
  return convert(input, inputLength, output, outputBytes, [&](size_t length, auto&& byte) {
    return encodeUtf8(input, length, strict, byte);
  });
}

}  // namespace os
