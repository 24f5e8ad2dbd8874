/*
 * Checks how a host reads a services document back into addresses and payloads, how it prints the
 * summary, and how it finds the timeout in discovery.cfg. Parsing and timeout rules are tables of
 * cases run through one parameterized test each, so a new rule usually needs only a new row. The
 * timeout tests work in a scratch directory, since the file is opened by its relative name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "ServicesSummary.h"
#include "TimeoutSetting.h"

namespace {

// One input with the entries expected from it. complete is false when the text does not end as a
// whole document, though entries read up to that point still count.
struct DocumentCase {
  const char* name;
  std::string document;
  std::vector<ServiceEntry> services;
  bool complete;
};

class ServicesDocument : public testing::TestWithParam<DocumentCase> {};

TEST_P(ServicesDocument, IsReadBackIntoItsServers) {
  const ServicesReport report = readServicesDocument(GetParam().document);
  EXPECT_FALSE(report.isError);
  EXPECT_EQ(report.complete, GetParam().complete);
  // Asserted and not merely expected, because the loop below indexes both lists by the size of the
  // first.
  ASSERT_EQ(report.services.size(), GetParam().services.size());
  for (size_t i = 0; i < report.services.size(); ++i) {
    EXPECT_EQ(report.services[i].address, GetParam().services[i].address);
    EXPECT_EQ(report.services[i].payload, GetParam().services[i].payload);
  }
}

// A payload may itself contain markup: in MarkupInPayload the first </service> belongs to the
// text, and the entry ends only at the one before </services>. Neither the cut-off document nor
// plain garbage counts as an error document; both are just incomplete.
INSTANTIATE_TEST_SUITE_P(
    Documents, ServicesDocument,
    testing::Values(
        DocumentCase{"Empty", "<services></services>", {}, true},
        DocumentCase{"TwoServers",
                     "<services><service ip=\"127.0.0.1\">one</service><service ip=\"127.0.0.2\"></service></services>",
                     {{"127.0.0.1", "one"}, {"127.0.0.2", ""}}, true},
        DocumentCase{"MarkupInPayload",
                     "<services><service ip=\"10.0.0.1\">a</service>&<b x=\"\"></service></services>",
                     {{"10.0.0.1", "a</service>&<b x=\"\">"}}, true},
        DocumentCase{"CutShortByAZeroByte", "<services><service ip=\"10.0.0.1\">abc", {{"10.0.0.1", "abc"}}, false},
        DocumentCase{"NotADocument", "garbage", {}, false}),
    [](const testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

TEST(ServicesSummary, ReportsTheErrorDocument) {
  const ServicesReport report = readServicesDocument("<services><error>Unable to load WinSock DLL</error></services>");
  EXPECT_TRUE(report.isError);
  EXPECT_EQ(report.errorMessage, "Unable to load WinSock DLL");
  EXPECT_EQ(formatSummary(report), "discovery failed: Unable to load WinSock DLL\n");
}

TEST(ServicesSummary, PrintsOneLinePerServerWithControlCharactersEscaped) {
  ServicesReport report;
  report.services = {{"127.0.0.1", "plain \xC3\xA9"}, {"127.0.0.2", "\x1B[2J\n\xC2\x9B" "1m\x7F"}};
  EXPECT_EQ(formatSummary(report),
            "2 servers answered:\n"
            "  127.0.0.1  plain \xC3\xA9\n"
            "  127.0.0.2  \\x1B[2J\\x0A\\u009B1m\\x7F\n");
  EXPECT_EQ(formatSummary(ServicesReport{}), "no server answered\n");
}

struct TimeoutCase {
  const char* name;
  const char* content;
  int32_t timeout;
};

// Keeps the test names free of pointer values.
void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << c.name; }

class TimeoutFile : public testing::TestWithParam<TimeoutCase> {};

TEST_P(TimeoutFile, IsReadAsTheLibraryReadsIt) {
  ScratchDirectory scratch;
  scratch.write("discovery.cfg", GetParam().content);
  EXPECT_EQ(readTimeoutSetting("discovery.cfg"), GetParam().timeout) << GetParam().content;
}

// Any whitespace may separate key and number, and a later valid value replaces an earlier one, so
// LastWins gives 250. In OutOfRangeKeepsTheDefault, 99999999999 does not fit in 32 bits and x is
// no number, so neither changes the default.
INSTANTIATE_TEST_SUITE_P(
    Files, TimeoutFile,
    testing::Values(TimeoutCase{"Empty", "", DEFAULT_TIMEOUT_MS},
                    TimeoutCase{"WithOtherKeys", "MULTICAST_GROUP_IP 127.0.0.1\nTIMEOUT 300\n", 300},
                    TimeoutCase{"LastWins", "TIMEOUT 100 TIMEOUT\n\t+250", 250},
                    TimeoutCase{"NumberEndsAtItsFirstNonDigit", "TIMEOUT 2500ms", 2500},
                    TimeoutCase{"Negative", "TIMEOUT -1", -1},
                    TimeoutCase{"OutOfRangeKeepsTheDefault", "TIMEOUT 99999999999 TIMEOUT x", DEFAULT_TIMEOUT_MS},
                    TimeoutCase{"KeysAreCaseSensitive", "timeout 300 MULTICAST_GROUP_IP TIMEOUT", DEFAULT_TIMEOUT_MS},
                    TimeoutCase{"ListenPortIgnored", "UDP_LISTEN_PORT 6000 TIMEOUT 40", 40}));

TEST(TimeoutFile, IsTheDefaultWithoutAFile) {
  ScratchDirectory scratch;
  // The scratch directory starts empty, so there is no file to open, and that must give the
  // default and not a failure.
  EXPECT_EQ(readTimeoutSetting("discovery.cfg"), DEFAULT_TIMEOUT_MS);
}

}  // namespace
