// The two compression paths: SHA1Transform alone, and the processor's SHA extensions
// (skipped where the processor has none), each under the same update and padding.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Sha1Blocks.h"

namespace {

// One row of the parameterized suite: the compressor to plug into update and final, and whether
// the processor has to be asked before it may run.
struct Path {
  const char* name;
  Sha1BlockCompressor compress;
  bool needsShaExtensions;
};

const Path TRANSFORM{"Transform", compressWithTransform, false};
const Path SHA_EXTENSIONS{"ShaExtensions", compressWithShaExtensions, true};

// Each piece is a copy: the data given to an update is working space.
std::string digestOf(const std::vector<unsigned char>& message, const std::vector<size_t>& pieces,
                     Sha1BlockCompressor compress) {
  SHA1Context context;
  SHA1Init(&context);
  size_t offset = 0;
  for (size_t size : pieces) {
    std::vector<unsigned char> piece(message.begin() + long(offset), message.begin() + long(offset + size));
    // The extra byte gives data() a real address when the piece is empty. The size passed on
    // leaves it out of the digest.
    piece.push_back(0);
    sha1UpdateWith(&context, piece.data(), uint32_t(size), compress);
    offset += size;
  }
  unsigned char digest[20];
  sha1FinalWith(digest, &context, compress);
  std::string text;
  // Room for two hex digits and the terminator that snprintf adds.
  char pair[3];
  for (unsigned char byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// Cuts a length into sizes from 0 to 299 that add up to it. About one draw in five is forced to 0,
// so that empty updates also fall in the middle of a message, and the minimum keeps the last piece
// from running past the end.
std::vector<size_t> randomPieces(size_t length, std::mt19937& random) {
  std::vector<size_t> pieces;
  while (length > 0) {
    const size_t size = std::min<size_t>(length, random() % 5 == 0 ? 0 : random() % 300);
    pieces.push_back(size);
    length -= size;
  }
  // A closing empty update must not change the digest. It also gives an empty message its one
  // piece.
  pieces.push_back(0);
  return pieces;
}

std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

class Sha1Paths : public testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    // SHA instructions on a processor without them would end the whole test program, so the
    // question comes before the test body. A skip in SetUp keeps the body from running.
    if (GetParam().needsShaExtensions && !processorHasShaExtensions()) {
      GTEST_SKIP() << "this processor has no SHA extensions";
    }
  }
};

TEST_P(Sha1Paths, GiveTheFips180DigestsWholeAndInRandomPieces) {
  struct Vector {
    std::string message;
    const char* digest;
  };
  const Vector vectors[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  // The fixed seed repeats the same cuts on the next run, so a failure can be reproduced.
  std::mt19937 random(180);
  for (const Vector& v : vectors) {
    const std::vector<unsigned char> message = bytesOf(v.message);
    EXPECT_EQ(digestOf(message, {message.size()}, GetParam().compress), v.digest) << v.message.size() << " bytes";
    EXPECT_EQ(digestOf(message, randomPieces(message.size(), random), GetParam().compress), v.digest)
        << v.message.size() << " bytes in pieces";
  }
}

INSTANTIATE_TEST_SUITE_P(Both, Sha1Paths, testing::Values(TRANSFORM, SHA_EXTENSIONS),
                         [](const testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });

TEST(Sha1PathsAgree, OnRandomDataOfRandomLengthsSplitAtRandomPoints) {
  if (!processorHasShaExtensions()) GTEST_SKIP() << "this processor has no SHA extensions";
  std::mt19937 random(2026);
  for (int round = 0; round < 300; ++round) {
    // One round in ten may reach 69999 bytes, over a thousand blocks. The others stay below 1200
    // bytes.
    std::vector<unsigned char> message(random() % (round % 10 == 0 ? 70000 : 1200));
    for (unsigned char& byte : message) byte = static_cast<unsigned char>(random());
    // The two paths get different cuts of the same message, so their agreement also shows that the
    // digest does not depend on where the updates split.
    const std::string portable = digestOf(message, randomPieces(message.size(), random), compressWithTransform);
    const std::string extensions = digestOf(message, randomPieces(message.size(), random), compressWithShaExtensions);
    ASSERT_EQ(portable, extensions) << "round " << round << ", " << message.size() << " bytes";
  }
}

// Any state, not only the initial one, and runs of blocks.
TEST(Sha1PathsAgree, FromAnyStateOverRunsOfBlocks) {
  if (!processorHasShaExtensions()) GTEST_SKIP() << "this processor has no SHA extensions";
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    // From 1 to 40 blocks, that is 64 to 2560 bytes.
    const size_t count = 1 + random() % 40;
    std::vector<unsigned char> blocks(64 * count);
    for (unsigned char& byte : blocks) byte = static_cast<unsigned char>(random());
    uint32_t expected[5], state[5];
    for (uint32_t& word : expected) word = uint32_t(random());
    // Both paths start from the same random state.
    std::memcpy(state, expected, sizeof state);
    // SHA1Transform works on its own copy because it may overwrite the block; the other path has
    // to see the original bytes.
    std::vector<unsigned char> copy = blocks;
    // The transform takes one block per call and carries the state on to the next, while the other
    // path gets the whole run in one call with its block count.
    for (size_t i = 0; i < count; ++i) SHA1Transform(expected, copy.data() + 64 * i);
    compressWithShaExtensions(state, blocks.data(), count);
    EXPECT_EQ(std::memcmp(state, expected, sizeof state), 0) << "round " << round << ", " << count << " blocks";
  }
}

}  // namespace
