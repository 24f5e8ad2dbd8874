/*
 * Calls monitorEnumCallback directly with made-up rectangles in place of real monitors, so that
 * the text it builds in a caller's buffer can be checked exactly. The fixture gives the callback a
 * listing over the front part of a larger block, then looks at the text, the position, the entry
 * count and the bytes past the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "DisplayBounds.h"

namespace {

// The list buffer with a guard after it that must stay untouched.
class Listing : public ::testing::Test {
 protected:
  static constexpr int SIZE = 1024;
  static constexpr int GUARD = 64;
  std::vector<char> memory = std::vector<char>(SIZE + GUARD, '#');
  DisplayBoundsListing listing{memory.data(), SIZE, 0, 0, false};

  bool add(LONG left, LONG top, LONG right, LONG bottom) {
    RECT bounds = {left, top, right, bottom};
    return monitorEnumCallback(nullptr, nullptr, &bounds, reinterpret_cast<LPARAM>(&listing)) != FALSE;
  }
  std::string text() {
    // The terminator goes in at the position, just past the text, because the rest of the block
    // still holds '#' filler.
    memory[size_t(listing.position)] = 0;
    return std::string(memory.data());
  }
  bool guardIntact() const { return std::string(memory.begin() + SIZE, memory.end()) == std::string(GUARD, '#'); }
};

TEST_F(Listing, SeparatesEntriesAndKeepsNegativeEdges) {
  EXPECT_TRUE(add(0, 0, 1920, 1080));
  EXPECT_TRUE(add(1920, 0, 3200, 1024));
  EXPECT_TRUE(add(-1280, 0, 0, 1024));
  EXPECT_EQ(text(), "0,0,1920,1080;1920,0,3200,1024;-1280,0,0,1024");
}

TEST_F(Listing, StopsAtTheLastWholeEntryThatFits) {
  int accepted = 0;
  while (accepted < 100 && add(INT_MIN, INT_MIN, INT_MIN, INT_MIN)) ++accepted;
  // 47 characters for the first entry and 48 for each one after it.
  EXPECT_EQ(accepted, 21);
  // That is 1007 characters; another 48 would end at 1055, past the 1024 of the buffer.
  EXPECT_EQ(listing.position, 47 + 20 * 48);
  EXPECT_LT(listing.position, SIZE);
  EXPECT_EQ(listing.entries, 21);
  // A short entry is refused as well, although its 8 characters with the separator would end at
  // 1015.
  EXPECT_FALSE(add(0, 0, 1, 1));
  EXPECT_TRUE(guardIntact());
  const std::string list = text();
  EXPECT_EQ(list.substr(list.size() - 47), "-2147483648,-2147483648,-2147483648,-2147483648");
}

}  // namespace
