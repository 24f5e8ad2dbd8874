/*
 * Computes SHA-1 over data that arrives in pieces: SHA1Init, then SHA1Update any number of times,
 * then SHA1Final, which pads, writes the digest and clears the context. Between calls the context
 * carries the chaining state, the bit count and up to 63 bytes waiting for a full block. Whole
 * blocks go to a compressor passed as a function; SHA1Transform uses the block as working space,
 * so the caller's data may be overwritten.
 */
#include "Sha1.h"

#include "Sha1Blocks.h"

#include <cstring>

namespace {

// bits must stay between 1 and 31, as a shift by 32 is undefined; the callers use 1, 5 and 30.
inline uint32_t rotateLeft(uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// The schedule lives in the block: word i of the rolling window of 16.
inline uint32_t loadWord(const unsigned char* block, int i) {
  uint32_t word;
  std::memcpy(&word, block + 4 * (i & 15), 4);
  return word;
}

inline void storeWord(unsigned char* block, int i, uint32_t word) { std::memcpy(block + 4 * (i & 15), &word, 4); }

// Words 0 to 15: the block read most significant byte first.
inline uint32_t firstWord(unsigned char* block, int i) {
  const unsigned char* bytes = block + 4 * i;
  const uint32_t word = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
  storeWord(block, i, word);
  return word;
}

// Modulo 16 the offsets mean 3, 8, 14 and 16 words back. Word 16 comes from words 13, 8, 2 and 0
// and then takes the place of word 0, so the words must be asked for in order and once each.
inline uint32_t laterWord(unsigned char* block, int i) {
  const uint32_t word =
      rotateLeft(loadWord(block, i + 13) ^ loadWord(block, i + 8) ^ loadWord(block, i + 2) ^ loadWord(block, i), 1);
  storeWord(block, i, word);
  return word;
}

}  // namespace

// w may be a call that changes the block, so it is used exactly once; f reads b before b is
// rotated.
#define SHA1_STEP(a, b, c, d, e, f, k, w) \
  e += rotateLeft(a, 5) + (f) + (k) + (w);  \
  b = rotateLeft(b, 30);
#define CHOOSE(b, c, d) (((b) & ((c) ^ (d))) ^ (d))
#define PARITY(b, c, d) ((b) ^ (c) ^ (d))
#define MAJORITY(b, c, d) ((((b) | (c)) & (d)) | ((b) & (c)))
#define R0(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, CHOOSE(b, c, d), 0x5A827999u, firstWord(block, i))
#define R1(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, CHOOSE(b, c, d), 0x5A827999u, laterWord(block, i))
#define R2(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, PARITY(b, c, d), 0x6ED9EBA1u, laterWord(block, i))
#define R3(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, MAJORITY(b, c, d), 0x8F1BBCDCu, laterWord(block, i))
#define R4(a, b, c, d, e, i) SHA1_STEP(a, b, c, d, e, PARITY(b, c, d), 0xCA62C1D6u, laterWord(block, i))

void SHA1Transform(uint32_t state[5], unsigned char block[64]) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  // The working values rotate through the names instead of being moved.
  R0(a, b, c, d, e, 0) R0(e, a, b, c, d, 1) R0(d, e, a, b, c, 2) R0(c, d, e, a, b, 3) R0(b, c, d, e, a, 4)
  R0(a, b, c, d, e, 5) R0(e, a, b, c, d, 6) R0(d, e, a, b, c, 7) R0(c, d, e, a, b, 8) R0(b, c, d, e, a, 9)
  R0(a, b, c, d, e, 10) R0(e, a, b, c, d, 11) R0(d, e, a, b, c, 12) R0(c, d, e, a, b, 13) R0(b, c, d, e, a, 14)
  R0(a, b, c, d, e, 15) R1(e, a, b, c, d, 16) R1(d, e, a, b, c, 17) R1(c, d, e, a, b, 18) R1(b, c, d, e, a, 19)
  R2(a, b, c, d, e, 20) R2(e, a, b, c, d, 21) R2(d, e, a, b, c, 22) R2(c, d, e, a, b, 23) R2(b, c, d, e, a, 24)
  R2(a, b, c, d, e, 25) R2(e, a, b, c, d, 26) R2(d, e, a, b, c, 27) R2(c, d, e, a, b, 28) R2(b, c, d, e, a, 29)
  R2(a, b, c, d, e, 30) R2(e, a, b, c, d, 31) R2(d, e, a, b, c, 32) R2(c, d, e, a, b, 33) R2(b, c, d, e, a, 34)
  R2(a, b, c, d, e, 35) R2(e, a, b, c, d, 36) R2(d, e, a, b, c, 37) R2(c, d, e, a, b, 38) R2(b, c, d, e, a, 39)
  R3(a, b, c, d, e, 40) R3(e, a, b, c, d, 41) R3(d, e, a, b, c, 42) R3(c, d, e, a, b, 43) R3(b, c, d, e, a, 44)
  R3(a, b, c, d, e, 45) R3(e, a, b, c, d, 46) R3(d, e, a, b, c, 47) R3(c, d, e, a, b, 48) R3(b, c, d, e, a, 49)
  R3(a, b, c, d, e, 50) R3(e, a, b, c, d, 51) R3(d, e, a, b, c, 52) R3(c, d, e, a, b, 53) R3(b, c, d, e, a, 54)
  R3(a, b, c, d, e, 55) R3(e, a, b, c, d, 56) R3(d, e, a, b, c, 57) R3(c, d, e, a, b, 58) R3(b, c, d, e, a, 59)
  R4(a, b, c, d, e, 60) R4(e, a, b, c, d, 61) R4(d, e, a, b, c, 62) R4(c, d, e, a, b, 63) R4(b, c, d, e, a, 64)
  R4(a, b, c, d, e, 65) R4(e, a, b, c, d, 66) R4(d, e, a, b, c, 67) R4(c, d, e, a, b, 68) R4(b, c, d, e, a, 69)
  R4(a, b, c, d, e, 70) R4(e, a, b, c, d, 71) R4(d, e, a, b, c, 72) R4(c, d, e, a, b, 73) R4(b, c, d, e, a, 74)
  R4(a, b, c, d, e, 75) R4(e, a, b, c, d, 76) R4(d, e, a, b, c, 77) R4(c, d, e, a, b, 78) R4(b, c, d, e, a, 79)
  state[0] += a;
  // Eighty steps are sixteen full turns of the five names, so b belongs to state[1] again.
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
}

void SHA1Init(SHA1Context* context) {
  context->state[0] = 0x67452301u;
  context->state[1] = 0xEFCDAB89u;
  context->state[2] = 0x98BADCFEu;
  context->state[3] = 0x10325476u;
  context->state[4] = 0xC3D2E1F0u;
  context->count[0] = 0;
  context->count[1] = 0;
}

void compressWithTransform(uint32_t state[5], unsigned char* blocks, size_t count) {
  for (; count > 0; --count, blocks += 64) SHA1Transform(state, blocks);
}

void sha1UpdateWith(SHA1Context* context, unsigned char* data, uint32_t length, Sha1BlockCompressor compress) {
  uint32_t j = (context->count[0] >> 3) & 63;
  const uint32_t bits = length << 3;
  context->count[0] += bits;
  // A sum smaller than its addend has wrapped: 0xFFFFFFF8 plus 16 gives 8, so the high word gets a
  // carry. The three bits lost by length << 3 are added next.
  if (context->count[0] < bits) ++context->count[1];
  context->count[1] += length >> 29;
  uint32_t i = 0;
  // True when the data completes a block. With 60 bytes waiting and 200 new ones, 4 fill the
  // buffer, 3 blocks go straight from data and the last 4 bytes are kept.
  if (length > 63 - j) {
    i = 64 - j;
    std::memcpy(&context->buffer[j], data, i);
    compress(context->state, context->buffer, 1);
    const uint32_t blocks = (length - i) / 64;
    if (blocks > 0) compress(context->state, &data[i], blocks);
    i += 64 * blocks;
    j = 0;
  }
  std::memcpy(&context->buffer[j], &data[i], length - i);
}

void SHA1Update(SHA1Context* context, unsigned char* data, uint32_t length) {
  sha1UpdateWith(context, data, length, chosenBlockCompressor());
}

void sha1FinalWith(unsigned char digest[20], SHA1Context* context, Sha1BlockCompressor compress) {
  unsigned char bitCount[8];
  // The length is taken before padding, since the padding calls raise the count too; the high word
  // comes first, most significant byte first.
  for (int i = 0; i < 8; ++i) bitCount[i] = static_cast<unsigned char>(context->count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));
  unsigned char marker = 0x80;
  sha1UpdateWith(context, &marker, 1, compress);
  // 448 bits is byte 56 of a block, leaving 8 bytes for the length. A 3-byte message gets the
  // marker and 52 zeros; a 60-byte one runs into a second block with 59.
  while ((context->count[0] & 504) != 448) {
    unsigned char zero = 0;
    sha1UpdateWith(context, &zero, 1, compress);
  }
  sha1UpdateWith(context, bitCount, 8, compress);
  for (int i = 0; i < 20; ++i)
    digest[i] = static_cast<unsigned char>(context->state[i >> 2] >> ((3 - (i & 3)) * 8));
  // The context needs SHA1Init before another use.
  std::memset(context, 0, sizeof *context);
}

void SHA1Final(unsigned char digest[20], SHA1Context* context) {
  sha1FinalWith(digest, context, chosenBlockCompressor());
}
