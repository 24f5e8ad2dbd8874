// UTF-8 <-> UTF-16 for CP_UTF8, replacing invalid input as the Windows converters do
// without strict flags: each ill-formed UTF-8 sequence and each unpaired surrogate
// becomes one U+FFFD.
//
// One pass over the input: runs of ASCII go 16 units at a time, everything else one
// sequence at a time. Counting (no output) also takes 16 well-formed bytes or units at
// a time, whatever they hold, and otherwise runs the same pass without writing. As on
// Windows, a conversion that fails (output too small, or invalid input when strict)
// gives 0 and may have written part of the output, never past its room.
#include "platform/Text.h"

#include <cstddef>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t REPLACEMENT = 0xFFFD;
constexpr size_t FAILED = ~size_t(0);

// Leading ASCII bytes or units among the 16 at in (16 when all are), copies of 16
// ASCII bytes or units into the other form, and counting 16 at a time.
#if defined(__SSE2__)
__m128i load(const void* in) { return _mm_loadu_si128(static_cast<const __m128i*>(in)); }

unsigned asciiPrefix16(const unsigned char* in) {
  const unsigned high = unsigned(_mm_movemask_epi8(load(in)));
  return high == 0 ? 16 : unsigned(__builtin_ctz(high));
}

unsigned asciiPrefix16(const char16_t* in) {
  const __m128i nonAscii = _mm_set1_epi16(short(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_cmpeq_epi16(_mm_and_si128(load(in), nonAscii), zero);
  const __m128i high = _mm_cmpeq_epi16(_mm_and_si128(load(in + 8), nonAscii), zero);
  const unsigned ascii = unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
  return ascii == 0xFFFF ? 16 : unsigned(__builtin_ctz(~ascii));
}

void widen16(const unsigned char* in, char16_t* out) {
  const __m128i bytes = load(in);
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
}

void narrow16(const char16_t* in, char* out) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(load(in), load(in + 8)));
}

unsigned bitCount16(unsigned bits) {
  bits = bits - ((bits >> 1) & 0x5555);
  bits = (bits & 0x3333) + ((bits >> 2) & 0x3333);
  bits = (bits + (bits >> 4)) & 0x0F0F;
  return (bits + (bits >> 8)) & 0x1F;
}

// Counting 16 bytes or units at once: consumes the well-formed sequences that lie
// wholly among the 16 at in, adds the units they give to count and returns how many
// it consumed, or 0 (nothing consumed) when the 16 hold anything ill-formed.
size_t countBlock(const unsigned char* in, size_t& count) {
  const __m128i bytes = load(in);
  const unsigned high = unsigned(_mm_movemask_epi8(bytes));
  if (high == 0) {
    count += 16;
    return 16;
  }
  auto atLeast = [bytes](unsigned char floor) {
    const __m128i f = _mm_set1_epi8(char(floor));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, f), bytes)));
  };
  auto equal = [bytes](unsigned char value) {
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(value)))));
  };
  const unsigned fromC0 = atLeast(0xC0), fromC2 = atLeast(0xC2), fromE0 = atLeast(0xE0);
  const unsigned fromF0 = atLeast(0xF0), fromF5 = atLeast(0xF5);
  const unsigned from90 = atLeast(0x90), fromA0 = atLeast(0xA0);
  const unsigned trail = high & ~fromC0;
  const unsigned lead2 = fromC2 & ~fromE0, lead3 = fromE0 & ~fromF0, lead4 = fromF0 & ~fromF5;
  const unsigned bad = (fromC0 & ~fromC2) | fromF5;
  const unsigned wanted = (lead2 | lead3 | lead4) << 1 | (lead3 | lead4) << 2 | lead4 << 3;
  // Second bytes with a narrower range: overlong, surrogate and above U+10FFFF forms.
  const unsigned narrow = (equal(0xE0) << 1 & ~fromA0) | (equal(0xED) << 1 & fromA0) |
                          (equal(0xF0) << 1 & ~from90) | (equal(0xF4) << 1 & from90);
  const unsigned cut = (lead2 & 0x8000) | (lead3 & 0xC000) | (lead4 & 0xE000);
  const unsigned length = cut == 0 ? 16 : unsigned(__builtin_ctz(cut));
  const unsigned inside = (1u << length) - 1;
  // The byte after the last whole sequence must not be wanted as a trailing byte.
  const unsigned checked = inside << 1 | 1;
  if ((((trail ^ wanted) | bad | narrow) & checked) != 0) return 0;
  count += bitCount16(~trail & inside) + bitCount16(lead4 & inside);
  return length;
}

size_t countBlock(const char16_t* in, size_t& count) {
  const __m128i low = load(in), high = load(in + 8);
  auto matching = [low, high](short mask, short value) {
    const __m128i m = _mm_set1_epi16(mask), v = _mm_set1_epi16(value);
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(low, m), v),
                                                      _mm_cmpeq_epi16(_mm_and_si128(high, m), v))));
  };
  const unsigned ascii = matching(short(0xFF80), 0);
  if (ascii == 0xFFFF) {
    count += 16;
    return 16;
  }
  const unsigned belowU800 = matching(short(0xF800), 0);
  const unsigned leading = matching(short(0xFC00), short(0xD800));
  const unsigned trailing = matching(short(0xFC00), short(0xDC00));
  const unsigned length = (leading & 0x8000) != 0 ? 15 : 16;
  const unsigned inside = (1u << length) - 1;
  const unsigned paired = (leading & trailing >> 1) | (trailing & leading << 1);
  if (((leading | trailing) & ~paired & inside) != 0) return 0;
  // Three bytes a unit, less one below U+0800, one more below U+0080, and one for
  // each half of a pair (four bytes for the two).
  count += 3 * length - bitCount16(ascii & inside) - bitCount16(belowU800 & inside) -
           bitCount16(paired & inside);
  return length;
}
#else
template <typename Unit>
unsigned asciiPrefix16(const Unit* in) {
  unsigned n = 0;
  while (n < 16 && in[n] < 0x80) ++n;
  return n;
}

void widen16(const unsigned char* in, char16_t* out) {
  for (int i = 0; i < 16; ++i) out[i] = in[i];
}

void narrow16(const char16_t* in, char* out) {
  for (int i = 0; i < 16; ++i) out[i] = char(in[i]);
}

template <typename Unit>
size_t countBlock(const Unit*, size_t&) {
  return 0;
}
#endif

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

bool isTrail(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Code point of a well-formed sequence of two to four bytes after its lead byte,
// advancing next past it; INVALID (next unchanged) for anything else.
char32_t decodeWellFormed(unsigned char lead, const unsigned char*& next, const unsigned char* end) {
  const size_t left = size_t(end - next);
  if (lead < 0xE0) {
    if (lead < 0xC2 || left < 1 || !isTrail(next[0])) return INVALID;
    const char32_t cp = char32_t(lead & 0x1F) << 6 | (next[0] & 0x3F);
    next += 1;
    return cp;
  }
  if (lead < 0xF0) {
    if (left < 2 || !isTrail(next[0]) || !isTrail(next[1])) return INVALID;
    const char32_t cp = char32_t(lead & 0x0F) << 12 | char32_t(next[0] & 0x3F) << 6 | (next[1] & 0x3F);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return INVALID;
    next += 2;
    return cp;
  }
  if (lead > 0xF4 || left < 3 || !isTrail(next[0]) || !isTrail(next[1]) || !isTrail(next[2])) return INVALID;
  const char32_t cp = char32_t(lead & 0x07) << 18 | char32_t(next[0] & 0x3F) << 12 |
                      char32_t(next[1] & 0x3F) << 6 | (next[2] & 0x3F);
  if (cp < 0x10000 || cp > 0x10FFFF) return INVALID;
  next += 3;
  return cp;
}

// Returns the UTF-16 units the input gives, or FAILED. Writes them to out (room units)
// only when Write is set.
template <bool Write>
size_t decodeUtf8(const unsigned char* in, size_t length, bool strict, char16_t* out, size_t room) {
  const unsigned char* next = in;
  const unsigned char* const end = in + length;
  size_t n = 0;
  while (next < end) {
    if (!Write && end - next >= 16) {
      const size_t consumed = countBlock(next, n);
      next += consumed;
      if (consumed != 0) continue;
    }
    const unsigned char lead = *next;
    if (lead < 0x80 && end - next >= 16 && (!Write || room - n >= 16)) {
      const unsigned ascii = asciiPrefix16(next);
      if (Write) {
        if (ascii == 16) {
          widen16(next, out + n);
        } else {
          for (unsigned i = 0; i < ascii; ++i) out[n + i] = next[i];
        }
      }
      n += ascii;
      next += ascii;
      continue;
    }
    ++next;
    char32_t cp = lead;
    if (lead >= 0x80) {
      cp = decodeWellFormed(lead, next, end);
      if (cp == INVALID) cp = decodeSequence(lead, next, end);
      if (cp == INVALID) {
        if (strict) return FAILED;
        cp = REPLACEMENT;
      }
    }
    if (cp >= 0x10000) {
      if (Write) {
        if (room - n < 2) return FAILED;
        cp -= 0x10000;
        out[n] = char16_t(0xD800 + (cp >> 10));
        out[n + 1] = char16_t(0xDC00 + (cp & 0x3FF));
      }
      n += 2;
    } else {
      if (Write) {
        if (n == room) return FAILED;
        out[n] = char16_t(cp);
      }
      ++n;
    }
  }
  return n;
}

// Returns the UTF-8 bytes the input gives, or FAILED; same rules as decodeUtf8.
template <bool Write>
size_t encodeUtf8(const char16_t* in, size_t length, bool strict, char* out, size_t room) {
  size_t n = 0;
  size_t i = 0;
  while (i < length) {
    if (!Write && length - i >= 16) {
      const size_t consumed = countBlock(in + i, n);
      i += consumed;
      if (consumed != 0) continue;
    }
    char32_t cp = in[i];
    if (cp < 0x80 && length - i >= 16 && (!Write || room - n >= 16)) {
      const unsigned ascii = asciiPrefix16(in + i);
      if (Write) {
        if (ascii == 16) {
          narrow16(in + i, out + n);
        } else {
          for (unsigned k = 0; k < ascii; ++k) out[n + k] = char(in[i + k]);
        }
      }
      n += ascii;
      i += ascii;
      continue;
    }
    ++i;
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (cp <= 0xDBFF && i < length && in[i] >= 0xDC00 && in[i] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i] - 0xDC00);
        ++i;
      } else {
        if (strict) return FAILED;
        cp = REPLACEMENT;
      }
    }
    const size_t bytes = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (Write) {
      if (room - n < bytes) return FAILED;
      char* to = out + n;
      switch (bytes) {
        case 1:
          to[0] = char(cp);
          break;
        case 2:
          to[0] = char(0xC0 | (cp >> 6));
          to[1] = char(0x80 | (cp & 0x3F));
          break;
        case 3:
          to[0] = char(0xE0 | (cp >> 12));
          to[1] = char(0x80 | ((cp >> 6) & 0x3F));
          to[2] = char(0x80 | (cp & 0x3F));
          break;
        default:
          to[0] = char(0xF0 | (cp >> 18));
          to[1] = char(0x80 | ((cp >> 12) & 0x3F));
          to[2] = char(0x80 | ((cp >> 6) & 0x3F));
          to[3] = char(0x80 | (cp & 0x3F));
      }
    }
    n += bytes;
  }
  return n;
}

// The argument rules shared by both directions; run(length, output, room) converts,
// counting only when room is 0.
template <typename In, typename Out, typename Run>
int convert(const In* input, int inputLength, Out* output, int outputCount, Run&& run) {
  if (input == nullptr || inputLength == 0 || inputLength < -1 || outputCount < 0) return 0;
  if (outputCount > 0 && output == nullptr) return 0;
  const size_t length =
      inputLength == -1 ? std::char_traits<In>::length(input) + 1 : size_t(inputLength);
  const size_t produced = run(length, output, size_t(outputCount));
  if (produced == FAILED || produced > size_t(0x7FFFFFFF)) return 0;
  return int(produced);
}

}  // namespace

namespace os {

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* input, int inputLength,
                        WCHAR* output, int outputUnits) {
  if (codePage != CP_UTF8 || (flags & ~MB_ERR_INVALID_CHARS) != 0) return 0;
  const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(input);
  return convert(input, inputLength, output, outputUnits, [&](size_t length, WCHAR* out, size_t room) {
    return room == 0 ? decodeUtf8<false>(bytes, length, strict, nullptr, 0)
                     : decodeUtf8<true>(bytes, length, strict, out, room);
  });
}

int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* input, int inputLength,
                        char* output, int outputBytes, const char* defaultChar, BOOL* usedDefault) {
  if (codePage != CP_UTF8 || (flags & ~WC_ERR_INVALID_CHARS) != 0) return 0;
  if (defaultChar != nullptr || usedDefault != nullptr) return 0;
  const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
  return convert(input, inputLength, output, outputBytes, [&](size_t length, char* out, size_t room) {
    return room == 0 ? encodeUtf8<false>(input, length, strict, nullptr, 0)
                     : encodeUtf8<true>(input, length, strict, out, room);
  });
}

}  // namespace os
