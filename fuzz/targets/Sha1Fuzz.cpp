// SHA-1 over any bytes fed in any pieces: the processor's SHA extensions give the
// digest that the portable compression gives, and pieces give the digest of the whole.
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzCheck.h"
#include "Sha1Blocks.h"

namespace {

struct Digest {
  unsigned char bytes[20];
  bool operator==(const Digest& other) const { return std::memcmp(bytes, other.bytes, sizeof bytes) == 0; }
};

// The first input byte sets the piece size (1 to 256 bytes); the rest is the message.
Digest digestInPieces(const uint8_t* data, size_t size, size_t piece, Sha1BlockCompressor compress) {
  std::vector<unsigned char> message(data, data + size);  // updated in place
  SHA1Context context;
  SHA1Init(&context);
  for (size_t at = 0; at < message.size(); at += piece) {
    sha1UpdateWith(&context, message.data() + at, uint32_t(std::min(piece, message.size() - at)), compress);
  }
  Digest digest;
  sha1FinalWith(digest.bytes, &context, compress);
  return digest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = size_t(data[0]) + 1;
  const Digest whole = digestInPieces(data + 1, size - 1, size, compressWithTransform);
  FUZZ_CHECK(digestInPieces(data + 1, size - 1, piece, compressWithTransform) == whole);
  if (processorHasShaExtensions()) {
    FUZZ_CHECK(digestInPieces(data + 1, size - 1, piece, compressWithShaExtensions) == whole);
    FUZZ_CHECK(digestInPieces(data + 1, size - 1, size, compressWithShaExtensions) == whole);
  }
  return 0;
}
