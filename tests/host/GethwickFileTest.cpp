/*
 * Tests the file exports by comparing what they leave on disk, or return, with exact bytes and
 * units. Store cases are lists of steps run in order on one file, so writing, appending and
 * appending hex can be combined; read cases go the other way. The remaining tests cover paths that
 * cannot be opened, names outside ASCII and how long a returned text stays usable.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "GethwickExports.h"
#include "ScratchDirectory.h"

namespace {

enum class Operation { Write, Append, AppendHex };

// One call of a writer. Only the member that fits the operation is used; the helpers below leave
// the other one empty.
struct Step {
  Operation operation;
  WideString text;  // for the text writers
  std::string digits;  // for appendHexToFile
};

struct StoreCase {
  const char* name;
  // Tells cutting from keeping: after an empty write "old" is gone, after an empty append it is
  // still there.
  bool fileExists;  // "old" in the file before the steps
  std::vector<Step> steps;
  std::string expected;
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

Step write(const char16_t* text) { return {Operation::Write, wide(text), ""}; }
Step append(const char16_t* text) { return {Operation::Append, wide(text), ""}; }
Step hex(const std::string& digits) { return {Operation::AppendHex, WideString(), digits}; }

std::string repeatedPairs(size_t pairs) {
  std::string digits;
  // The 22 digits cover both letter cases, and the fixed 7 marks the low half. Pair 0 is "07",
  // pair 10 "a7" and pair 16 "A7".
  for (size_t i = 0; i < pairs; ++i) digits += "0123456789abcdefABCDEF"[i % 22] + std::string("7");
  return digits;
}

std::string repeatedPairBytes(size_t pairs) {
  std::string bytes;
  // The values of the same 22 digits, in the same order. Entries 16 to 21 repeat 10 to 15 for the
  // capital letters, so both lists must change together.
  const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
  // The first digit is the high half: "a7" gives 10 * 16 + 7 = 0xA7.
  for (size_t i = 0; i < pairs; ++i) bytes += char(values[i % 22] * 16 + 7);
  return bytes;
}

class FileStoring : public ::testing::TestWithParam<StoreCase> {
 protected:
  GethwickExports gethwick;
  ScratchDirectory scratch;
};

TEST_P(FileStoring, LeavesTheExpectedBytes) {
  const StoreCase& c = GetParam();
  // Without this the file is absent, and the first step has to create it.
  if (c.fileExists) scratch.write("file", "old");
  const WideString path = widePath("file");
  for (const Step& step : c.steps) {
    switch (step.operation) {
      case Operation::Write: gethwick.writeUTF8StringToFile(path.c_str(), step.text.c_str()); break;
      case Operation::Append: gethwick.appendUTF8StringToFile(path.c_str(), step.text.c_str()); break;
      case Operation::AppendHex: gethwick.appendHexToFile(path.c_str(), step.digits.c_str()); break;
    }
  }
  // fileBytes gives an empty string for a missing file too, so the cases that expect "" depend on
  // this check.
  ASSERT_TRUE(std::filesystem::exists("file"));
  EXPECT_EQ(fileBytes("file"), c.expected);
}

// Hex digits are taken in pairs, and a character that is no digit counts as zero without being
// skipped. "zzz77z" splits into zz, z7 and 7z and gives 00 07 70. In "4a 0b" the blank uses up a
// place: the pairs are "4a" and " 0", and the b left over is dropped. Expected texts with zero
// bytes need an explicit length. 1024 and 1025 pairs check that no byte is lost or doubled where a
// second portion begins.
INSTANTIATE_TEST_SUITE_P(
    Gethwick, FileStoring,
    ::testing::Values(
        StoreCase{"EmptyWriteCreates", false, {write(u"")}, ""},
        StoreCase{"EmptyWriteCuts", true, {write(u"")}, ""},
        StoreCase{"EmptyAppendCreates", false, {append(u"")}, ""},
        StoreCase{"EmptyAppendKeeps", true, {append(u"")}, "old"},
        StoreCase{"WriteThenAppend", true, {write(u"ab"), append(u"cd")}, "abcd"},
        StoreCase{"AppendsAtTheEnd", true, {append(u"x"), hex("4a")}, "oldxJ"},
        StoreCase{"TwoByteCharacter", false, {write(u"\u00e9")}, "\xC3\xA9"},
        StoreCase{"SurrogatePair", false, {write(u"\U0001F600")}, "\xF0\x9F\x98\x80"},
        StoreCase{"LineEndsUntranslated", false, {write(u"a\nb\r\n")}, "a\nb\r\n"},
        StoreCase{"HexPairs", false, {hex("4a0B")}, "\x4A\x0B"},
        StoreCase{"HexOddDigitDropped", false, {hex("4a0")}, "\x4A"},
        StoreCase{"HexNonDigitsAreZero", false, {hex("zzz77z")}, std::string("\x00\x07\x70", 3)},
        StoreCase{"HexSpaceIsZero", false, {hex("4a 0b")}, std::string("\x4A\x00", 2)},
        StoreCase{"HexEmptyCreates", false, {hex("")}, ""},
        StoreCase{"HexSingleDigitCreates", false, {hex("7")}, ""},
        StoreCase{"HexOneFullBuffer", false, {hex(repeatedPairs(1024))}, repeatedPairBytes(1024)},
        StoreCase{"HexPastTheBuffer", false, {hex(repeatedPairs(1025))}, repeatedPairBytes(1025)},
        StoreCase{"HexSeveralBuffers", true, {hex(repeatedPairs(3000))}, "old" + repeatedPairBytes(3000)}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

struct ReadCase {
  const char* name;
  // Holds raw bytes with their length, as one case has a zero byte in the middle.
  std::string bytes;
  WideString expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class FileReading : public ::testing::TestWithParam<ReadCase> {
 protected:
  GethwickExports gethwick;
  ScratchDirectory scratch;
};

TEST_P(FileReading, ReturnsTheContentAsWideText) {
  scratch.write("file", GetParam().bytes);
  const WCHAR* text = gethwick.readUTF8StringFromFile(widePath("file").c_str());
  // Must come before the comparison, which builds a string from the pointer.
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(WideString(text), GetParam().expected) << describeUnits(text);
}

// The wide result ends at the first zero, so "ab\0cd" reads as "ab". A byte order mark is content
// and comes back as U+FEFF, line ends stay untranslated, and the invalid byte FF becomes one
// U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Gethwick, FileReading,
    ::testing::Values(ReadCase{"Empty", "", wide(u"")},
                      ReadCase{"TwoByteCharacter", "\xC3\xA9", wide(u"\u00e9")},
                      ReadCase{"FourByteCharacter", "x\xF0\x9F\x98\x80", wide(u"x\U0001F600")},
                      ReadCase{"StopsAtAZeroByte", std::string("ab\0cd", 5), wide(u"ab")},
                      ReadCase{"KeepsTheByteOrderMark", "\xEF\xBB\xBFx", wide(u"\uFEFFx")},
                      ReadCase{"KeepsLineEnds", "a\r\nb", wide(u"a\r\nb")},
                      ReadCase{"ReplacesInvalidBytes", "a\xFF" "b", wide(u"a\uFFFDb")}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

class GethwickFiles : public ::testing::Test {
 protected:
  GethwickExports gethwick;
  ScratchDirectory scratch;
};

// A failed read returns an empty text at another address, so a pointer from an earlier successful
// read stays usable.
TEST_F(GethwickFiles, AFailedReadKeepsTheEarlierResult) {
  scratch.write("first", "first text");
  const WCHAR* first = gethwick.readUTF8StringFromFile(widePath("first").c_str());
  const WCHAR* missing = gethwick.readUTF8StringFromFile(widePath("missing").c_str());
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing[0], 0);
  EXPECT_NE(missing, first);
  EXPECT_EQ(WideString(first), wide(u"first text"));

  scratch.write("second", "second");
  // From here on first is not read again: the test promises its validity across a failed read, not
  // across a successful one.
  const WCHAR* second = gethwick.readUTF8StringFromFile(widePath("second").c_str());
  EXPECT_EQ(WideString(second), wide(u"second"));
}

// The three writers report nothing, so the proof lies in the state afterwards: the folder is still
// a folder and the file in it is unchanged.
TEST_F(GethwickFiles, ADirectoryIsNeitherWrittenNorRead) {
  std::filesystem::create_directory("folder");
  scratch.write("folder/inside", "kept");
  const WideString path = widePath("folder");
  gethwick.writeUTF8StringToFile(path.c_str(), wide(u"text").c_str());
  gethwick.appendUTF8StringToFile(path.c_str(), wide(u"text").c_str());
  gethwick.appendHexToFile(path.c_str(), "4a4b");
  const WCHAR* text = gethwick.readUTF8StringFromFile(path.c_str());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[0], 0);
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_EQ(fileBytes("folder/inside"), "kept");
}

TEST_F(GethwickFiles, APathThatCannotBeOpenedCreatesNothing) {
  // The parent folder does not exist, and none of the writers may create it.
  const WideString path = widePath("missing/file");
  gethwick.writeUTF8StringToFile(path.c_str(), wide(u"text").c_str());
  gethwick.appendUTF8StringToFile(path.c_str(), wide(u"text").c_str());
  gethwick.appendHexToFile(path.c_str(), "4a4b");
  EXPECT_FALSE(std::filesystem::exists("missing"));
}

// The name holds a two-byte character and one that needs a surrogate pair, so a path conversion
// that goes wrong on either would lead to another file.
TEST_F(GethwickFiles, ReadsAFileWithANonAsciiName) {
  const WideString path = wide(u"caf\u00e9-\U0001F600.txt");
  gethwick.writeUTF8StringToFile(path.c_str(), wide(u"named").c_str());
  // Looks the file up without the library. u8path states that the bytes are UTF-8; on Windows a
  // plain narrow path would be read in the active code page.
  EXPECT_EQ(fileBytes(std::filesystem::u8path("caf\xC3\xA9-\xF0\x9F\x98\x80.txt")), "named");
  EXPECT_EQ(WideString(gethwick.readUTF8StringFromFile(path.c_str())), wide(u"named"));
}

}  // namespace
