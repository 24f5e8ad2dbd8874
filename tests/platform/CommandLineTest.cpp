/*
 * Compares the command line splitter with expected argument lists, and then runs it on the line of
 * the test process itself. Each case passes as UTF-16 text through wide() into split(), which
 * copies the arguments into strings and releases the splitter's memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandLine.h"

namespace {

using Wide = std::basic_string<WCHAR>;

struct SplitCase {
  const char16_t* line;
  std::vector<const char16_t*> arguments;
};

// Copies unit by unit, so a character outside the basic plane stays a surrogate pair of two units.
Wide wide(const char16_t* text) {
  Wide out;
  for (; *text != 0; ++text) out.push_back(WCHAR(*text));
  return out;
}

std::vector<Wide> split(const Wide& line) {
  int count = -1;
  WCHAR** argv = os::CommandLineToArgvW(line.c_str(), &count);
  std::vector<Wide> out;
  for (int i = 0; argv != nullptr && i < count; ++i) out.emplace_back(argv[i]);
  // The copies are made before this call, because it frees the array; a null array gives an empty
  // list.
  os::LocalFree(argv);
  return out;
}

class CommandLineSplit : public testing::TestWithParam<SplitCase> {};

// The same lines give the same arguments on both targets; on win32 this is the
// system's own splitter.
TEST_P(CommandLineSplit, FollowsTheWindowsRules) {
  std::vector<Wide> expected;
  for (const char16_t* argument : GetParam().arguments) expected.push_back(wide(argument));
  EXPECT_EQ(split(wide(GetParam().line)), expected);
}

// Backslashes are special only before a quote, where each pair becomes one and an odd one makes
// the quote literal. Three backslashes and a quote therefore give one backslash and a quote, while
// two give one backslash and let the quote open a quoted part.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineSplit,
    testing::Values(
        SplitCase{u"tool a  b\tc", {u"tool", u"a", u"b", u"c"}},
        SplitCase{u"\"C:\\Program Files\\tool.exe\" x", {u"C:\\Program Files\\tool.exe", u"x"}},
        SplitCase{u"tool \"a b\" \"\" c", {u"tool", u"a b", u"", u"c"}},
        SplitCase{u"tool a\\\\b\\ c\\", {u"tool", u"a\\\\b\\", u"c\\"}},
        SplitCase{u"tool \"a\\\"b\" a\\\\\"b c\"", {u"tool", u"a\"b", u"a\\b c"}},
        SplitCase{u"tool a\\\\\\\"b", {u"tool", u"a\\\"b"}},
        SplitCase{u"tool \u00e4\u20ac \"\U0001F600 x\"", {u"tool", u"\u00e4\u20ac", u"\U0001F600 x"}}));

TEST(CommandLine, TheProcessLineSplitsIntoItsProgramAndArguments) {
  const std::vector<Wide> arguments = split(os::GetCommandLineW());
  ASSERT_FALSE(arguments.empty());
  EXPECT_FALSE(arguments[0].empty());
}

}  // namespace
