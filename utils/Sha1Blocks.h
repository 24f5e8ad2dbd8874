#pragma once
// Compression of whole 64-byte blocks, by SHA1Transform one block at a time or by the
// processor's SHA extensions, and the SHA1Update and SHA1Final steps over either.
#include <cstddef>
#include <cstdint>

#include "Sha1.h"

using Sha1BlockCompressor = void (*)(uint32_t state[5], unsigned char* blocks, size_t count);

void compressWithTransform(uint32_t state[5], unsigned char* blocks, size_t count);
// Only where processorHasShaExtensions(); leaves the blocks as they were.
void compressWithShaExtensions(uint32_t state[5], unsigned char* blocks, size_t count);
bool processorHasShaExtensions();

// The compressor of SHA1Update and SHA1Final, chosen once from the processor.
Sha1BlockCompressor chosenBlockCompressor();

void sha1UpdateWith(SHA1Context* context, unsigned char* data, uint32_t length, Sha1BlockCompressor compress);
void sha1FinalWith(unsigned char digest[20], SHA1Context* context, Sha1BlockCompressor compress);
