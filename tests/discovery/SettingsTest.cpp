/*
 * Runs readSettings on small files and compares the resulting record field by field. The table
 * starts from a default record each time, while the single tests start from other values or read
 * twice into one record, which shows that a file changes just the fields it names. The last test
 * looks at the module's own record and key texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "DiscoverySettings.h"
#include "ScratchDirectory.h"

namespace {

struct SettingsCase {
  const char* name;
  const char* file;
  DiscoverySettings expected;
};

// GoogleTest finds this overload through the argument's type and prints the name instead of the
// raw bytes of the row.
void PrintTo(const SettingsCase& value, std::ostream* out) { *out << value.name; }

// Sets all four fields the table test compares, so a row states its whole expected result.
DiscoverySettings with(std::string ip, uint16_t groupPort, uint16_t listenPort, int32_t timeout) {
  DiscoverySettings record;
  record.groupIp = ip;
  record.groupPort = groupPort;
  record.listenPort = listenPort;
  record.timeout = timeout;
  return record;
}

// Taken from the type's own initial values. Rows that expect it say "nothing changed", while the
// other rows spell the default numbers out.
const DiscoverySettings defaults;

class SettingsFile : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, IsReadOnTopOfTheDefaults) {
  ScratchDirectory scratch;
  scratch.write("discovery.cfg", GetParam().file);
  DiscoverySettings record;
  readSettings(record, "discovery.cfg");
  const DiscoverySettings& expected = GetParam().expected;
  EXPECT_EQ(record.groupIp, expected.groupIp);
  EXPECT_EQ(record.groupPort, expected.groupPort);
  EXPECT_EQ(record.listenPort, expected.listenPort);
  EXPECT_EQ(record.timeout, expected.timeout);
}

// The text is a run of blank-separated tokens; line ends have no special meaning. An unknown token
// is skipped alone, so in "COLOUR TIMEOUT 300" the next token is still taken as a key. A value
// that cannot be read is likewise tried as a key: "TIMEOUT TIMEOUT 9" ends with 9. Numbers stop at
// the first non-digit, so "+80x" gives 80. Values that do not fit the field are dropped: 65535 is
// stored as a port, 65536 leaves 55584, and 2147483648 leaves the timeout at 2000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFile,
    testing::Values(
        SettingsCase{"TimeoutOnly", "TIMEOUT 500\n", with("225.0.0.1", 55584, 55585, 500)},
        SettingsCase{"AllKeysOnePerLine",
                     "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT 6000\nUDP_LISTEN_PORT 6001\nTIMEOUT 800\n",
                     with("127.0.0.1", 6000, 6001, 800)},
        SettingsCase{"PairsSpreadOverLinesAndTabs", "MULTICAST_GROUP_IP\n\t10.0.0.9 TIMEOUT\r\n  750 MULTICAST_GROUP_PORT 7",
                     with("10.0.0.9", 7, 55585, 750)},
        SettingsCase{"KeysAreCaseSensitive", "multicast_group_ip 10.1.1.1 Timeout 5\n", defaults},
        SettingsCase{"UnknownTokenIsSkippedAndItsValueReadAsAKey", "COLOUR TIMEOUT 300", with("225.0.0.1", 55584, 55585, 300)},
        SettingsCase{"NumberEndsAtItsFirstNonDigit", "TIMEOUT 2500ms MULTICAST_GROUP_PORT +80x",
                     with("225.0.0.1", 80, 55585, 2500)},
        SettingsCase{"LastOccurrenceWins", "TIMEOUT 100 TIMEOUT 200", with("225.0.0.1", 55584, 55585, 200)},
        SettingsCase{"NegativeTimeoutIsAccepted", "TIMEOUT -1", with("225.0.0.1", 55584, 55585, -1)},
        SettingsCase{"TimeoutLimitsOfInt32", "TIMEOUT -2147483648 MULTICAST_GROUP_PORT 65535",
                     with("225.0.0.1", 65535, 55585, INT32_MIN)},
        SettingsCase{"OutOfRangeValuesAreDropped", "TIMEOUT 2147483648 MULTICAST_GROUP_PORT 65536 UDP_LISTEN_PORT 99999999999",
                     defaults},
        SettingsCase{"MinusBeforeAPortIsRefused", "MULTICAST_GROUP_PORT -5 TIMEOUT 40", with("225.0.0.1", 55584, 55585, 40)},
        SettingsCase{"ValueWithoutDigitsIsReadAsTheNextKey", "TIMEOUT TIMEOUT 9 UDP_LISTEN_PORT x",
                     with("225.0.0.1", 55584, 55585, 9)},
        SettingsCase{"KeyAtTheEndWithoutValueChangesNothing", "TIMEOUT 10 MULTICAST_GROUP_IP   \n",
                     with("225.0.0.1", 55584, 55585, 10)},
        SettingsCase{"EmptyFile", "", defaults}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(SettingsFile, MissingFileLeavesEveryFieldAsItWas) {
  ScratchDirectory scratch;
  // None of these values is a default, so a reset to the defaults would be noticed as well.
  DiscoverySettings record = with("10.9.8.7", 1, 2, 3);
  readSettings(record, "discovery.cfg");
  EXPECT_EQ(record.groupIp, "10.9.8.7");
  EXPECT_EQ(record.groupPort, 1);
  EXPECT_EQ(record.listenPort, 2);
  EXPECT_EQ(record.timeout, 3);
}

TEST(SettingsFile, LaterFileKeepsWhatAnEarlierOneSet) {
  ScratchDirectory scratch;
  DiscoverySettings record;
  scratch.write("discovery.cfg", "MULTICAST_GROUP_PORT 6000");
  readSettings(record, "discovery.cfg");
  // The second file does not mention the port; 6000 can only come from the first read.
  scratch.write("discovery.cfg", "TIMEOUT 5");
  readSettings(record, "discovery.cfg");
  EXPECT_EQ(record.groupPort, 6000);
  EXPECT_EQ(record.timeout, 5);
}

// Looks at the module-wide record, so it relies on no earlier test in the same process having
// changed it.
TEST(SettingsFile, ModuleRecordStartsWithTheDefaultsAndKeyTexts) {
  EXPECT_EQ(MULTICAST_GROUP_IP, "MULTICAST_GROUP_IP");
  EXPECT_EQ(MULTICAST_GROUP_PORT, "MULTICAST_GROUP_PORT");
  EXPECT_EQ(UDP_LISTEN_PORT, "UDP_LISTEN_PORT");
  EXPECT_EQ(TIMEOUT, "TIMEOUT");
  EXPECT_EQ(settings.groupIp, "225.0.0.1");
  EXPECT_EQ(settings.groupPort, 55584);
  EXPECT_EQ(settings.timeout, 2000);
}

}  // namespace
