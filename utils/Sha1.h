#pragma once
// SHA-1 (FIPS 180-1) over a context the caller owns. Whole blocks are compressed in
// place in the caller's data, so data given to SHA1Update is not defined afterwards.
#include <cstdint>

struct SHA1Context {
  uint32_t state[5];
  uint32_t count[2];  // bits absorbed: low word first
  unsigned char buffer[64];
};

void SHA1Init(SHA1Context* context);
void SHA1Update(SHA1Context* context, unsigned char* data, uint32_t length);
// Leaves the context wiped: every byte zero.
void SHA1Final(unsigned char digest[20], SHA1Context* context);
// One compression of a 64-byte block; the block is working space.
void SHA1Transform(uint32_t state[5], unsigned char block[64]);
