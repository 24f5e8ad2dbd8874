/*
 * Checks SHA1Init, SHA1Update and SHA1Final against known digests, with the same message fed whole
 * and cut into pieces, since a partly filled block must carry over from one update to the next.
 * Two further tests look into the context itself: one that the final call wipes it, one that the
 * bit count carries from its low word into its high word.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "Sha1.h"

namespace {

std::string hexDigest(const unsigned char digest[20]) {
  std::string text;
  char pair[3];
  for (int i = 0; i < 20; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", digest[i]);
    text += pair;
  }
  return text;
}

// SHA1Update may use the bytes it is given as working space: each piece is a copy.
std::string digestOfPieces(const std::string& message, const std::vector<size_t>& pieceSizes) {
  SHA1Context context;
  SHA1Init(&context);
  size_t offset = 0;
  for (size_t size : pieceSizes) {
    std::vector<unsigned char> piece(message.begin() + long(offset), message.begin() + long(offset + size));
    piece.push_back(0);  // a valid address for empty pieces
    // The size leaves out the added byte, so it does not enter the digest.
    SHA1Update(&context, piece.data(), uint32_t(size));
    offset += size;
  }
  unsigned char digest[20];
  SHA1Final(digest, &context);
  return hexDigest(digest);
}

std::vector<size_t> onePiece(const std::string& message) { return {message.size()}; }

// Random sizes from 0 to 200, empty pieces among them, ending exactly at the end.
std::vector<size_t> randomPieces(const std::string& message, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<size_t> size(0, 200);
  std::vector<size_t> pieces;
  size_t left = message.size();
  while (left > 0) {
    // A quarter of the draws are forced to 0, on top of the zeros the distribution gives by
    // itself. The minimum trims the last piece to what is left.
    const size_t next = std::min(left, random() % 4 == 0 ? size_t(0) : size(random));
    pieces.push_back(next);
    left -= next;
  }
  // This also gives the empty message one update.
  pieces.push_back(0);
  return pieces;
}

struct Vector {
  const char* name;
  std::string message;
  const char* digest;
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const Vector& c, std::ostream* out) { *out << c.name; }

class Sha1Vectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Sha1Vectors, GiveTheSameDigestInOnePieceAndInRandomPieces) {
  const Vector& v = GetParam();
  EXPECT_EQ(digestOfPieces(v.message, onePiece(v.message)), v.digest);
  // Seeds 1 to 5 give repeatable cuts, and the failure text names the seed to run again.
  for (unsigned seed = 1; seed <= 5; ++seed)
    EXPECT_EQ(digestOfPieces(v.message, randomPieces(v.message, seed)), v.digest) << "seed " << seed;
}

// The examples of FIPS 180.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha1Vectors,
    ::testing::Values(Vector{"Empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
                      Vector{"Abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
                      Vector{"Message448Bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                             "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
                      Vector{"MillionA", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"}),
    [](const ::testing::TestParamInfo<Vector>& info) { return std::string(info.param.name); });

TEST(Sha1, FinalWipesTheContext) {
  SHA1Context context;
  SHA1Init(&context);
  // 100 bytes are one block of 64 and 36 more, so the message does not end on a block boundary
  // when the final call comes.
  unsigned char data[100];
  for (unsigned char& byte : data) byte = 0xA5;
  SHA1Update(&context, data, sizeof data);
  unsigned char digest[20];
  SHA1Final(digest, &context);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&context);
  // Reads the whole object as raw bytes, so a field that was left unwiped would show.
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + sizeof context), std::vector<unsigned char>(sizeof context, 0));
}

TEST(Sha1, CountsBitsAcrossTheLowWord) {
  // 2^29 bytes make the low word of the bit count wrap once.
  SHA1Context context;
  SHA1Init(&context);
  // Setting the count by hand saves hashing 512 MiB. It stands 8 bits below the wrap, so the
  // single byte that follows brings the low word to 0 and carries 1 into the high word.
  context.count[0] = 0xFFFFFFF8u;
  unsigned char byte = 0;
  SHA1Update(&context, &byte, 1);
  EXPECT_EQ(context.count[0], 0u);
  EXPECT_EQ(context.count[1], 1u);
  std::vector<unsigned char> large(64 * 3 + 5, 1);
  SHA1Update(&context, large.data(), uint32_t(large.size()));
  // 197 bytes add 1576 bits to a low word that starts at 0, so there is no second carry.
  EXPECT_EQ(context.count[0], uint32_t(large.size() * 8));
  EXPECT_EQ(context.count[1], 1u);
}

}  // namespace
