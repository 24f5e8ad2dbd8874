/*
 * Uses the public headers the way a C++ host would. The static assertions compare prototypes and
 * pointer types during compilation, and the tests then call the functions through those
 * prototypes, which proves that the names link.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <type_traits>

#include "Gethwick.h"
#include "Ormund.h"
#include "ScratchDirectory.h"
#include "platform/Text.h"

namespace {

static_assert(std::is_same<decltype(&discover), OrmundDiscoverFunction>::value, "discover");
static_assert(std::is_same<decltype(&sha1), GethwickSha1Function>::value, "sha1");
static_assert(std::is_same<decltype(&readUTF8StringFromFile), GethwickReadUTF8StringFromFileFunction>::value, "read");
static_assert(std::is_same<decltype(&writeUTF8StringToFile), GethwickWriteUTF8StringToFileFunction>::value, "write");
// The library's own wide character is the one the headers give hosts.
static_assert(std::is_same<OrmundWideChar, WCHAR>::value && std::is_same<GethwickWideChar, WCHAR>::value,
              "wide text is the platform's 16-bit unit");

using Wide = std::basic_string<OrmundWideChar>;

TEST(PublicHeaders, DiscoverLinksThroughItsPrototype) {
  ScratchDirectory scratch;
  scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT 9\nTIMEOUT 100\n");
  OrmundWideChar* document = discover();
  ASSERT_NE(document, nullptr);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the document may differ with the network.
  EXPECT_EQ(Wide(document).rfind(WIDE_TEXT("<services>"), 0), 0u);
  std::free(document);
}

TEST(PublicHeaders, GethwickLinksThroughItsPrototypes) {
  ScratchDirectory scratch;
  writeUTF8StringToFile(WIDE_TEXT("linked.txt"), WIDE_TEXT("abc"));
  EXPECT_EQ(Wide(readUTF8StringFromFile(WIDE_TEXT("linked.txt"))), WIDE_TEXT("abc"));
  // This is the digest of the three bytes "abc", so the writer added neither a byte order mark nor
  // a line end.
  EXPECT_STREQ(sha1(WIDE_TEXT("linked.txt")), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
