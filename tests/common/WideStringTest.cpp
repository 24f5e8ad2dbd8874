// The conversions give the same units on both targets; Windows' converter, run under
// Wine, is the reference for the replacement of invalid input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "WideString.h"
#include "WideText.h"

namespace {

// One row of the UTF-8 to wide table. The units are plain unsigned numbers, so that a failed
// comparison prints values and not characters.
struct Utf8Case {
  const char* name;
  std::string utf8;
  std::vector<unsigned> units;  // without the terminator
};

class Utf8ToWide : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWide, GivesTheReferenceUnitsAndOneTerminator) {
  const Utf8Case& c = GetParam();
  // The input travels as a C string and ends at its first zero byte, so a row cannot hold one in
  // its middle.
  WCHAR* block = UTF8StringToWcharString(c.utf8.c_str());
  ASSERT_NE(block, nullptr);
  std::vector<unsigned> units;
  // The walk stops at the first zero unit. A converter that lost the tail of the text would give a
  // shorter vector and fail the comparison.
  for (const WCHAR* p = block; *p != 0; ++p) units.push_back(*p);
  // The caller owns the block and releases it with free. The units have been copied out by now.
  std::free(block);
  EXPECT_EQ(units, c.units) << c.name;
}

const std::vector<unsigned> FFFD1 = {0xFFFD};

// The expected units fix how many U+FFFD an invalid input yields. A cut-off sequence gives one for
// all its bytes: E2 82 before z gives FFFD 7A. A lead whose second byte is a continuation byte
// outside the permitted range takes that byte along, and each later byte counts alone: E0 80 AF
// gives two, F4 90 80 80 three. C0 and F5 to FF count alone as well. Literals such as "a\xFF" "b"
// are split because the hex escape would otherwise take in the b. The names end up in the test
// names, so they hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8ToWide,
    testing::Values(
        Utf8Case{"empty", "", {}},
        Utf8Case{"ascii", "abc", {0x61, 0x62, 0x63}},
        Utf8Case{"two_byte", "\xC3\xA9", {0xE9}},
        Utf8Case{"three_byte", "\xE4\xB8\xAD", {0x4E2D}},
        Utf8Case{"outside_bmp", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        Utf8Case{"invalid_in_middle", "a\xFF" "b", {0x61, 0xFFFD, 0x62}},
        Utf8Case{"stray_continuation", "a\x80" "b", {0x61, 0xFFFD, 0x62}},
        Utf8Case{"truncated_two_byte", "a\xC3", {0x61, 0xFFFD}},
        Utf8Case{"truncated_two_byte_then_ascii", "\xC3z", {0xFFFD, 0x7A}},
        Utf8Case{"truncated_three_byte", "a\xE2\x82", {0x61, 0xFFFD}},
        Utf8Case{"truncated_three_byte_then_ascii", "\xE2\x82z", {0xFFFD, 0x7A}},
        Utf8Case{"three_byte_lead_then_ascii", "\xEC\x7F", {0xFFFD, 0x7F}},
        Utf8Case{"truncated_four_byte_by_one", "\xF0\x9F\x98", {0xFFFD}},
        Utf8Case{"truncated_four_byte_by_two", "a\xF0\x9F", {0x61, 0xFFFD}},
        Utf8Case{"four_byte_lead_at_end", "ab\xF0", {0x61, 0x62, 0xFFFD}},
        Utf8Case{"overlong_two_byte", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        Utf8Case{"overlong_three_byte", "\xE0\x80\xAF", {0xFFFD, 0xFFFD}},
        Utf8Case{"overlong_four_byte", "\xF0\x80\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
        Utf8Case{"encoded_high_surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD}},
        Utf8Case{"encoded_low_surrogate", "\xED\xBF\xBF", {0xFFFD, 0xFFFD}},
        Utf8Case{"above_10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        Utf8Case{"largest_code_point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        Utf8Case{"bytes_F5_to_FF", "\xF5\xF8\xFC\xFE\xFF", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        Utf8Case{"byte_order_mark_kept", "\xEF\xBB\xBFx", {0xFEFF, 0x78}}),
    [](const testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

// The reverse direction. The units are given as numbers, which allows unpaired surrogates that a
// u"" literal cannot express.
struct WideCase {
  const char* name;
  std::vector<WCHAR> units;  // without the terminator
  std::string utf8;
};

class WideToUtf8 : public testing::TestWithParam<WideCase> {};

TEST_P(WideToUtf8, GivesTheReferenceBytesAndOneTerminator) {
  const WideCase& c = GetParam();
  // The vector has no terminator; the copy into a WideString supplies the one that c_str()
  // promises.
  WideString text(c.units.begin(), c.units.end());
  char* block = wcharStringToUTF8String(text.c_str());
  ASSERT_NE(block, nullptr);
  std::string bytes(block);
  std::free(block);
  EXPECT_EQ(bytes, c.utf8) << c.name;
}

// An unpaired surrogate becomes EF BF BD, the UTF-8 form of U+FFFD. In two_highs_then_low just the
// first high is replaced: D83D still pairs with DE00, giving 0x10000 + (0x3D << 10) + 0x200 =
// U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Table, WideToUtf8,
    testing::Values(
        WideCase{"empty", {}, ""},
        WideCase{"ascii", {0x61, 0x62, 0x63}, "abc"},
        WideCase{"e_acute", {0xE9}, "\xC3\xA9"},
        WideCase{"surrogate_pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        WideCase{"lone_high", {0x61, 0xD800, 0x62}, "a\xEF\xBF\xBD" "b"},
        WideCase{"lone_low", {0xDC00}, "\xEF\xBF\xBD"},
        WideCase{"high_at_end", {0x61, 0xD83D}, "a\xEF\xBF\xBD"},
        WideCase{"reversed_pair", {0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        WideCase{"two_highs_then_low", {0xD800, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"}),
    [](const testing::TestParamInfo<WideCase>& info) { return std::string(info.param.name); });

// Empty text still yields a block of its own, never null, so callers can read the first unit and
// free the result without a special case.
TEST(WideString, EmptyInputsGiveATerminatorAlone) {
  WCHAR* wideBlock = UTF8StringToWcharString("");
  ASSERT_NE(wideBlock, nullptr);
  EXPECT_EQ(wideBlock[0], 0);
  std::free(wideBlock);
  const WCHAR none[] = {0};
  char* utf8Block = wcharStringToUTF8String(none);
  ASSERT_NE(utf8Block, nullptr);
  EXPECT_EQ(utf8Block[0], 0);
  std::free(utf8Block);
}

TEST(WideString, NullInputCountsAsEmpty) {
  EXPECT_EQ(adoptWide(UTF8StringToWcharString(nullptr)), WideString());
  char* block = wcharStringToUTF8String(nullptr);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[0], 0);
  std::free(block);
}

TEST(WideString, RoundTripKeepsEveryScalarValue) {
  // Every code point outside the surrogate range, in runs of 64.
  std::vector<WCHAR> units;
  // Zero is left out because it would end the C string. Up to 0x800 the step is 1, after that 61.
  // As 61 is odd, 64 successive steps run through all values of the low six bits, so the last
  // UTF-8 byte keeps changing.
  for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 61)) {
    // A lone surrogate would come back as U+FFFD and break the comparison.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp >= 0x10000) {
      // The 20 bits above 0x10000 are split ten and ten: 0x10000 gives D800 DC00, and 0x10FFFF
      // would give DBFF DFFF.
      units.push_back(WCHAR(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(WCHAR(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(WCHAR(cp));
    }
  }
  WideString original(units.begin(), units.end());
  char* utf8 = wcharStringToUTF8String(original.c_str());
  WideString back = adoptWide(UTF8StringToWcharString(utf8));
  // Freed only here, as the conversion back reads from this block.
  std::free(utf8);
  // Comparing inside EXPECT_TRUE keeps a failure message down to two lengths instead of tens of
  // thousands of units.
  EXPECT_TRUE(back == original) << "lengths " << back.size() << " and " << original.size();
}

}  // namespace
