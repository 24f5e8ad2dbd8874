/*
 * Compares the library's sha1 export with known digests of files written for each test. The table
 * covers contents and sizes, and the last test covers the returned pointer: which buffer it points
 * to and what happens to it when a file cannot be opened.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "GethwickExports.h"
#include "ScratchDirectory.h"

namespace {

struct DigestCase {
  std::string name;
  // A std::string carries its length, so the pattern contents may include zero bytes.
  std::string content;
  const char* digest;
};

void PrintTo(const DigestCase& c, std::ostream* out) { *out << c.name; }

// The library is bound and the scratch directory made anew for each row, so no digest is left over
// from the row before.
class FileDigest : public ::testing::TestWithParam<DigestCase> {
 protected:
  GethwickExports gethwick;
  ScratchDirectory scratch;
};

TEST_P(FileDigest, IsTheStandardSha1) {
  scratch.write("file", GetParam().content);
  EXPECT_STREQ(gethwick.sha1(widePath("file").c_str()), GetParam().digest);
}

// The sizes lie around the 64-byte block of SHA-1. Padding needs at least 9 bytes, one marker and
// eight for the length: 55 + 9 = 64 still fits one block, while 56 needs a second. The digests
// belong to the exact formula in patternBytes, so a change there makes them all invalid.
DigestCase ofPattern(size_t size, const char* digest) { return {"Pattern" + std::to_string(size), patternBytes(size), digest}; }

// FIPS 180 examples, and digests of patternBytes made once with Python's hashlib.
INSTANTIATE_TEST_SUITE_P(
    Gethwick, FileDigest,
    ::testing::Values(
        DigestCase{"Abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        DigestCase{"Message448Bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                   "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        DigestCase{"MillionA", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        DigestCase{"LineEndBytes", "\r\n", "ba8ab5a0280b953aa97435ff8946cbcbb2755a27"},
        ofPattern(0, "da39a3ee5e6b4b0d3255bfef95601890afd80709"),
        ofPattern(1, "5ba93c9db0cff93f52b521d7420e43f6eda2784f"),
        ofPattern(55, "c5c6c6489395b389610c07e696a74908840d5be1"),
        ofPattern(56, "9f28a611cdc197211cc44d24deac7fc4e8c52d46"),
        ofPattern(63, "1aad096920c502124f20d608cbd152a49cc94a03"),
        ofPattern(64, "8c378cc64f4bcf0b8279f405ccbf0a0a571e97f2"),
        ofPattern(65, "da051c9640eac8ca7925201d97f9a91d2abf6de0"),
        ofPattern(127, "f8e3ee4e9d6e3593b2cde85094b31ff4ddb38cbc"),
        ofPattern(128, "fd1d6d8d9c65234a4faca277f8052bb283bde7e6"),
        ofPattern(16383, "13e20b3223a42f3223363209871473a1e09d6618"),
        ofPattern(16384, "1b8c0aca8d63366dbc0b47b3bed5c522125a87c6"),
        ofPattern(16385, "bda459a14b0277b73eeb8b46495e43e1b71495d4"),
        ofPattern(32768, "ef9579a7b0150ded0860ca233cdcea964582b047"),
        ofPattern(100000, "dad50950c7fe9b73f0f6b858b615e468a2ae9253")),
    [](const ::testing::TestParamInfo<DigestCase>& info) { return info.param.name; });

class GethwickDigest : public ::testing::Test {
 protected:
  GethwickExports gethwick;
  ScratchDirectory scratch;
};

TEST_F(GethwickDigest, KeepsOneBufferAndKeepsItWhenAFileCannotBeOpened) {
  scratch.write("first", "abc");
  scratch.write("second", "");
  const char* first = gethwick.sha1(widePath("first").c_str());
  EXPECT_STREQ(first, "a9993e364706816aba3e25717850c26c9cd0d89d");
  // A missing file and a directory both count as unopenable.
  for (const char* unopenable : {"missing", "."}) {
    const char* failed = gethwick.sha1(widePath(unopenable).c_str());
    ASSERT_NE(failed, nullptr);
    EXPECT_STREQ(failed, "") << unopenable;
    // The empty text for the failure must not come from the digest buffer, or the earlier result
    // would be gone.
    EXPECT_STREQ(first, "a9993e364706816aba3e25717850c26c9cd0d89d");
  }
  const char* second = gethwick.sha1(widePath("second").c_str());
  // Equal addresses: a successful call overwrites the earlier digest, so a host has to copy it
  // before the next call. From here on, first shows the second file's digest.
  EXPECT_EQ(second, first);
  EXPECT_STREQ(second, "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

}  // namespace
