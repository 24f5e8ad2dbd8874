/*
 * Checks the bytes of the outgoing query and the cutting of an answer's payload. Both sides work
 * on fixed-size blocks filled beforehand with a known character, so a byte written too far or read
 * from the wrong place becomes visible.
 */
#include <gtest/gtest.h>

#include <string>

#include "DiscoverySettings.h"
#include "WireFormat.h"

namespace {

std::string queryFor(uint16_t listenPort) {
  DiscoverySettings record;
  record.listenPort = listenPort;
  // Four spare bytes behind the query act as a guard; they must still be # after the build.
  char block[QUERY_SIZE + 4];
  std::fill(std::begin(block), std::end(block), '#');
  buildQueryPacket(block, record, PROTOCOL_VERSION);
  EXPECT_EQ(std::string(block + QUERY_SIZE, 4), "####") << "written past the query";
  return std::string(block, QUERY_SIZE);
}

// The 18 bytes are 4 letters, 6 for the port with its zero bytes, and 8 for the version. The
// literal is split after \0 because a following 1 would join the octal escape.
TEST(QueryPacket, FiveDigitPortFillsTheFieldBeforeItsZeroByte) {
  EXPECT_EQ(queryFor(55585), std::string("MXBQ55585\0" "1.000000", 18));
}

TEST(QueryPacket, ShortPortIsPaddedWithZeroBytes) {
  EXPECT_EQ(queryFor(1025), std::string("MXBQ1025\0\0" "1.000000", 18));
  EXPECT_EQ(queryFor(7), std::string("MXBQ7\0\0\0\0\0" "1.000000", 18));
}

struct PayloadCase {
  const char* name;
  std::string lengthAndPayload;  // from offset 4
  std::string expected;
};

void PrintTo(const PayloadCase& value, std::ostream* out) { *out << value.name; }

// Whatever the row does not cover keeps the filler, so the payload can run on into known
// characters.
std::string answerPayload(const std::string& fromOffset4, char filler) {
  TalvernDiscoveryResponsePacket answer;
  std::fill(std::begin(answer.bytes), std::end(answer.bytes), filler);
  std::copy(fromOffset4.begin(), fromOffset4.end(), answer.bytes + 4);
  return getPayload(answer);
}

class Payload : public testing::TestWithParam<PayloadCase> {};

TEST_P(Payload, IsCutByTheLengthField) {
  EXPECT_EQ(answerPayload(GetParam().lengthAndPayload, 'z'), GetParam().expected);
}

// The payload starts three bytes after the length, yet the number may read on into it. "0012abc"
// gives 12, and the 12 bytes from "2abc" on are returned. "99999999" exceeds the limit and yields
// the full 2000 bytes, 5 nines and 1995 fillers.
INSTANTIATE_TEST_SUITE_P(
    Cases, Payload,
    testing::Values(PayloadCase{"TwelveBytes", "012<service/>", "<service/>zz"},
                    PayloadCase{"ZeroBytesInside", std::string("005a\0b\0c", 8), std::string("a\0b\0c", 5)},
                    PayloadCase{"DigitsOfThePayloadContinueTheNumber", "0012abc", "2abc" + std::string(8, 'z')},
                    PayloadCase{"NoDigitsGivesEmpty", "x12abc", ""},
                    PayloadCase{"MinusGivesEmpty", "-12abc", ""},
                    PayloadCase{"LeadingBlanksAndPlus", " +3abcd", "abc"},
                    PayloadCase{"Nine99", "999", std::string(999, 'z')},
                    PayloadCase{"AboveTheMaximumGivesTheWholeRest", "99999999", "99999" + std::string(1995, 'z')}),
    [](const testing::TestParamInfo<PayloadCase>& info) { return std::string(info.param.name); });

// Here the number has no non-digit to end it, so reading must stop at the end of the packet.
TEST(Payload, AllDigitsToTheEndGiveTwoThousandBytes) {
  EXPECT_EQ(answerPayload("", '7'), std::string(MAX_PAYLOAD, '7'));
}

}  // namespace
