/*
 * Tests the way from received answers to the text a host gets. Hand-made answer records go through
 * buildServiceList and wrapServices, storeResult is checked through the shared lastResult block,
 * and discover() itself runs with a network startup that refuses. That refusal makes the error
 * document predictable without any traffic.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EntryPoint.h"
#include "NetworkStartup.h"
#include "ResultDocument.h"
#include "ScratchDirectory.h"
#include "WideString.h"
#include "WideText.h"
#include "platform/Export.h"

LIBRARY_EXPORT WCHAR* LIBRARY_CALL discover();

namespace {

AnswerRecord* answerFrom(const std::string& address, const std::string& lengthField, const std::string& payload) {
  auto* record = new AnswerRecord();
  // The packet starts as zero bytes, with the length digits at offset 4 and the payload at 7. Both
  // must fit: replace would otherwise lengthen the string, and the copy below would run past the
  // packet.
  std::string bytes(sizeof(TalvernDiscoveryResponsePacket), '\0');
  bytes.replace(4, lengthField.size(), lengthField);
  bytes.replace(7, payload.size(), payload);
  std::copy(bytes.begin(), bytes.end(), record->data->bytes);
  record->senderAddress = address;
  record->complete = true;
  return record;
}

TEST(ResultDocument, ServiceElementsFollowTheAnswersUnescaped) {
  // The length fields match the texts, 5 for alpha and 10 for the second payload, so none of the
  // zero bytes behind them may show up in the document.
  std::vector<AnswerRecord*> answers = {answerFrom("10.1.2.3", "005", "alpha"),
                                        answerFrom("10.1.2.4", "010", "<a&b=\"c\">!")};
  EXPECT_EQ(wrapServices(buildServiceList(answers)),
            "<services><service ip=\"10.1.2.3\">alpha</service>"
            "<service ip=\"10.1.2.4\"><a&b=\"c\">!</service></services>");
  // The records still belong to the test after the list has been built.
  for (AnswerRecord* answer : answers) delete answer;
}

TEST(ResultDocument, NoAnswerGivesTheEmptyServicesDocument) {
  EXPECT_EQ(wrapServices(buildServiceList({})), "<services></services>");
}

TEST(ResultDocument, ErrorElementKeepsTheMessageToTheLetter) {
  EXPECT_EQ(wrapServices(buildErrorElement(SocketException("select() failed "))),
            "<services><error>select() failed </error></services>");
}

TEST(ResultStore, KeepsZeroBytesAndReplacesTheBlock) {
  // The explicit length is needed, since a std::string made from the bare literal would end at the
  // zero byte. The comparison below takes 6 bytes to include the terminator.
  storeResult(std::string("ab\0cd", 5));
  ASSERT_NE(lastResult, nullptr);
  EXPECT_EQ(std::string(lastResult, 6), std::string("ab\0cd\0", 6));
  storeResult("next");
  EXPECT_STREQ(lastResult, "next");
}

int WINAPI refuseStartup(WORD, WSADATA*) { return 10091; }  // WSASYSNOTREADY

class FailingNetworkStartup : public testing::Test {
 protected:
  void SetUp() override { setNetworkStartupForTesting(refuseStartup); }
  // The replacement outlives the fixture, so it has to be taken back or later tests in the same
  // process would be refused too.
  void TearDown() override { setNetworkStartupForTesting(nullptr); }
  ScratchDirectory scratch;
};

TEST_F(FailingNetworkStartup, DiscoverReturnsTheErrorDocument) {
  scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1 TIMEOUT 50\n");
  const WideString first = adoptWide(discover());
  EXPECT_EQ(first, wide(u"<services><error>Unable to load WinSock DLL</error></services>"))
      << describeUnits(first);
  EXPECT_STREQ(lastResult, "<services><error>Unable to load WinSock DLL</error></services>");
}

TEST_F(FailingNetworkStartup, EachCallReturnsANewBlockThatStaysValid) {
  scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1 TIMEOUT 50\n");
  WCHAR* first = discover();
  WCHAR* second = discover();
  // Both blocks are still allocated here. After a free, the allocator could give out the same
  // address again and the comparison would mean nothing.
  EXPECT_NE(first, second);
  EXPECT_EQ(WideString(first), WideString(second));
  std::free(first);
  std::free(second);
}

}  // namespace
