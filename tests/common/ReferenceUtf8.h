#pragma once
// A plain, byte-at-a-time UTF-8 <-> UTF-16 converter with the replacement rules of the
// Windows converter (each ill-formed UTF-8 sequence and each unpaired surrogate becomes
// one U+FFFD). The platform converters are checked against it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr char32_t INVALID = ~char32_t(0);

inline int trailCount(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return 0;
}

// Decodes one sequence after its lead byte and advances next past the bytes that
// belong to it. A sequence cut off by the end of the input takes the rest with it.
inline char32_t decodeSequence(unsigned char lead, const unsigned char*& next,
                               const unsigned char* end) {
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
      if (cp < 0x10) return INVALID;
      [[fallthrough]];
    case 2:
      if ((c = last[-2] ^ 0x80u) >= 0x40) return INVALID;
      cp = (cp << 6) | c;
      if (cp >= (0x110000 >> 6)) return INVALID;
      ++next;
      if (cp < 0x20) return INVALID;
      if (cp >= (0xD800 >> 6) && cp <= (0xDFFF >> 6)) return INVALID;
      [[fallthrough]];
    default:
      if ((c = last[-1] ^ 0x80u) >= 0x40) return INVALID;
      cp = (cp << 6) | c;
      ++next;
      if (cp < 0x80) return INVALID;
      return cp;
  }
}

// False at the first invalid sequence when strict.
inline bool utf8ToUtf16(const unsigned char* in, size_t length, bool strict,
                        std::vector<uint16_t>& out) {
  const unsigned char* next = in;
  const unsigned char* end = in + length;
  while (next < end) {
    unsigned char lead = *next++;
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    char32_t cp = decodeSequence(lead, next, end);
    if (cp == INVALID) {
      if (strict) return false;
      out.push_back(uint16_t(REPLACEMENT));
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(uint16_t(0xD800 + (cp >> 10)));
      out.push_back(uint16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(uint16_t(cp));
    }
  }
  return true;
}

inline bool utf16ToUtf8(const uint16_t* in, size_t length, bool strict,
                        std::vector<unsigned char>& out) {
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
      out.push_back(static_cast<unsigned char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<unsigned char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<unsigned char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<unsigned char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<unsigned char>(0x80 | (cp & 0x3F)));
    }
  }
  return true;
}

}  // namespace reference
