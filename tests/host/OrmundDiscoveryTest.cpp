// Discovery runs through the loaded library against simulated servers on loopback:
// the query goes to 127.0.0.1 and the simulator's port, never to a group.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

// WinSock before anything that includes windows.h.
#include "ServerSimulator.h"

#include "LoadedLibrary.h"
#include "ScratchDirectory.h"
#include "WideText.h"
#include "platform/Handles.h"

namespace {

using DiscoverFunction = WCHAR*();
using Clock = std::chrono::steady_clock;

// Gives one char for each unit, so lengths survive the conversion and the size check on a whole
// document still holds; units from 0x80 up become '?'.
std::string narrow(const WideString& text) {
  std::string out;
  for (WCHAR unit : text) out.push_back(unit < 0x80 ? char(unit) : '?');
  return out;
}

DWORD openHandles() {
  DWORD count = 0;
  os::GetProcessHandleCount(os::GetCurrentProcess(), &count);
  return count;
}

SimulatorOptions serversFromLoopback(std::vector<SimulatedServer> servers) {
  SimulatorOptions options;
  options.servers = std::move(servers);
  options.sourceBase = "127.0.0.1";  // server k answers from 127.0.0.(k+1)
  // Longer than the largest TIMEOUT used with these options, which is 800.
  options.ackWaitMs = 3000;
  return options;
}

// Each test gets its own directory, library object and function pointer. Members are built in the
// order of declaration, so discoverCall must stay below library, from which it is bound, and the
// directory is destroyed after the library object.
class DiscoveryOnLoopback : public testing::Test {
 protected:
  // One run with the file's settings; the document as wide text.
  WideString discover(uint16_t groupPort, int timeoutMs, const std::string& more = "") {
    // The settings are written before the call because the library takes them from this file. Text
    // in more is appended as it stands, so it must bring its own line end.
    scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT " + std::to_string(groupPort) +
                                       "\nTIMEOUT " + std::to_string(timeoutMs) + "\n" + more);
    return adoptWide(discoverCall());
  }

  ScratchDirectory scratch;
  LoadedLibrary library{ORMUND_FILE_NAME};
  DiscoverFunction* discoverCall = library.bind<DiscoverFunction>("discover");
};

TEST_F(DiscoveryOnLoopback, NoServerGivesTheEmptyDocumentAfterAboutTheTimeout) {
  ServerSimulator simulator(serversFromLoopback({}));
  const auto start = Clock::now();
  const WideString document = discover(simulator.port(), 400, "UDP_LISTEN_PORT 6000\n");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_EQ(document, wide(u"<services></services>")) << describeUnits(document);
  // The lower bound leaves 20 ms below the 400 ms limit for clock granularity; the upper one is
  // wide so that a loaded machine does not fail the test.
  EXPECT_GE(took, 380);
  EXPECT_LT(took, 4000);
  EXPECT_TRUE(simulator.waitForQueries(1, 3000));
  // Stopping the simulator before reading the list fixes the number of queries, so exactly one
  // means that none was repeated.
  simulator.stop();
  const std::vector<ReceivedQuery> queries = simulator.queries();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_TRUE(queries[0].valid);
  EXPECT_NE(queries[0].announcedPort, 6000) << "the query carries the bound port, not the file's";
}

TEST_F(DiscoveryOnLoopback, ThreeServersGiveThreeElementsEachAcknowledged) {
  SimulatedServer one, two, three;
  one.payload = "alpha";
  two.payload = "bravo";
  three.payload = "charlie";
  ServerSimulator simulator(serversFromLoopback({one, two, three}));
  const std::string document = narrow(discover(simulator.port(), 800));
  // The elements are searched for one by one because the order in which the servers answer is not
  // fixed.
  for (const char* element : {"<service ip=\"127.0.0.1\">alpha</service>", "<service ip=\"127.0.0.2\">bravo</service>",
                              "<service ip=\"127.0.0.3\">charlie</service>"}) {
    EXPECT_NE(document.find(element), std::string::npos) << element << " missing in " << document;
  }
  // The size rules out extra or repeated elements, which the search would miss. The empty document
  // has 21 characters, each element adds 34 around its payload, and the payloads have 5, 5 and 7:
  // 21 + 102 + 17 = 140.
  EXPECT_EQ(document.size(), std::string("<services></services>").size() + 3 * 34 + 5 + 5 + 7) << document;
  // The simulator may still be recording when discover returns, so the test waits for three
  // answers before it looks at the acknowledgements.
  ASSERT_TRUE(simulator.waitForAnswers(3, 3000));
  for (const SentAnswer& answer : simulator.answers()) EXPECT_TRUE(answer.acknowledged) << answer.source;
}

// One row of the OneServer table: how the server answers, and the document and acknowledgement
// that must follow. A dropped answer is not acknowledged, but one whose text comes out empty or
// cut still is.
struct ServerCase {
  const char* name;
  SimulatedServer server;
  std::u16string document;  // what the host receives
  bool acknowledged;
};

SimulatedServer withFault(AnswerFault fault, std::string payload = "kept") {
  SimulatedServer server;
  server.fault = fault;
  server.payload = std::move(payload);
  // Well below the 700 ms that OneServer allows for a run.
  server.pauseMs = 150;
  return server;
}

// The payload is taken as std::string so that it can hold a zero byte: the table passes "ab\0cd"
// with its length 5, and the document then ends after "ab", without the closing tags.
SimulatedServer withPayload(std::string payload, std::string lengthField = "") {
  SimulatedServer server;
  server.payload = std::move(payload);
  server.lengthField = std::move(lengthField);
  return server;
}

SimulatedServer answeringTwice() {
  SimulatedServer server = withPayload("twice");
  server.answersPerQuery = 2;
  return server;
}

void PrintTo(const ServerCase& serverCase, std::ostream* out) { *out << serverCase.name; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from DiscoveryOnLoopback.
class OneServer : public DiscoveryOnLoopback, public testing::WithParamInterface<ServerCase> {};

TEST_P(OneServer, GivesTheDocumentThatItsAnswerMakes) {
  const int answers = GetParam().server.answersPerQuery;
  ServerSimulator simulator(serversFromLoopback({GetParam().server}));
  const WideString document = discover(simulator.port(), 700);
  EXPECT_EQ(document, wide(GetParam().document.c_str())) << describeUnits(document);
  // The number to wait for comes from the table row; the server that answers twice must be seen
  // doing so, since its document has two elements.
  ASSERT_TRUE(simulator.waitForAnswers(size_t(answers), 3000));
  for (const SentAnswer& answer : simulator.answers()) {
    // Even a dropped answer must have reached the library's socket, so the connection is expected
    // in every row and only the acknowledgement varies.
    EXPECT_TRUE(answer.connected);
    EXPECT_EQ(answer.acknowledged, GetParam().acknowledged);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneServer,
    testing::Values(
        ServerCase{"SplitAnswerIsKept", withFault(AnswerFault::Split),
                   u"<services><service ip=\"127.0.0.1\">kept</service></services>", true},
        ServerCase{"ShortAnswerIsDropped", withFault(AnswerFault::Short), u"<services></services>", false},
        ServerCase{"SilentPeerIsDropped", withFault(AnswerFault::Silent), u"<services></services>", false},
        ServerCase{"OversizeAnswerIsKept", withFault(AnswerFault::Oversize),
                   u"<services><service ip=\"127.0.0.1\">kept</service></services>", true},
        ServerCase{"TwoAnswersGiveTwoElements", answeringTwice(),
                   u"<services><service ip=\"127.0.0.1\">twice</service><service ip=\"127.0.0.1\">twice</service></services>",
                   true},
        ServerCase{"MarkupIsNotEscaped", withPayload("<a&\"b\">"),
                   u"<services><service ip=\"127.0.0.1\"><a&\"b\"></service></services>", true},
        ServerCase{"GarbageLengthGivesAnEmptyElement", withPayload("lost", "x?z"),
                   u"<services><service ip=\"127.0.0.1\"></service></services>", true},
        ServerCase{"ZeroByteEndsTheText", withPayload(std::string("ab\0cd", 5)), u"<services><service ip=\"127.0.0.1\">ab",
                   true},
        ServerCase{"InvalidUtf8IsReplaced", withPayload("ok\xff"),
                   u"<services><service ip=\"127.0.0.1\">ok\uFFFD</service></services>", true}),
    [](const testing::TestParamInfo<ServerCase>& info) { return std::string(info.param.name); });

class TimeLimit : public DiscoveryOnLoopback, public testing::WithParamInterface<int> {};

TEST_P(TimeLimit, ZeroOrNegativeSendsTheQueryAndCollectsNothing) {
  // A server is present on purpose: the empty document then shows that its answer was not
  // collected, not that nobody could answer.
  ServerSimulator simulator(serversFromLoopback({SimulatedServer()}));
  // The capture must start before the run and be ended by GetCapturedStdout, which also restores
  // the real output.
  testing::internal::CaptureStdout();
  const auto start = Clock::now();
  const WideString document = discover(simulator.port(), GetParam());
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no time limit line";
  EXPECT_EQ(document, wide(u"<services></services>")) << describeUnits(document);
  // A negative limit must not turn into a very long wait, as it would if it were read as an
  // unsigned number.
  EXPECT_LT(took, 1500);
  EXPECT_TRUE(simulator.waitForQueries(1, 3000));
  simulator.stop();
  ASSERT_EQ(simulator.queries().size(), 1u);
  EXPECT_TRUE(simulator.queries()[0].valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeLimit, testing::Values(0, -1, INT32_MIN),
                         [](const testing::TestParamInfo<int>& info) {
                           // Test names cannot contain a minus sign. The value is widened before
                           // the negation because -INT32_MIN does not fit in an int; it becomes
                           // "Minus2147483648".
                           return info.param == 0 ? std::string("Zero") : "Minus" + std::to_string(-int64_t(info.param));
                         });

TEST_F(DiscoveryOnLoopback, RefusedGroupAddressGivesTheErrorDocumentAndLeavesNoSocketOpen) {
  // Without this run, handles that the first call opens and keeps would be counted as leaked by
  // the comparison below.
  discover(1, 1);  // loads and starts everything once
  const DWORD before = openHandles();
  // Port 0 is refused as a destination by every platform; nothing leaves loopback.
  const WideString document = discover(0, 300);
  EXPECT_EQ(document, wide(u"<services><error>Error in sendto() - Check destination address and port</error></services>"))
      << describeUnits(document);
  // The failed send must still close its socket; one left open would raise the count.
  EXPECT_EQ(openHandles(), before);
}

TEST_F(DiscoveryOnLoopback, LaterRunKeepsTheGroupPortOfAnEarlierFile) {
  ServerSimulator simulator(serversFromLoopback({}));
  discover(simulator.port(), 100);
  // With the file gone, the second run can reach the simulator only with the address and port kept
  // in the loaded library from the first run.
  std::remove("discovery.cfg");
  EXPECT_EQ(adoptWide(discoverCall()), wide(u"<services></services>"));
  // Two queries at the same simulator are the proof: the empty document alone would look the same
  // if the second had gone elsewhere.
  EXPECT_TRUE(simulator.waitForQueries(2, 3000));
  simulator.stop();
  const std::vector<ReceivedQuery> queries = simulator.queries();
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_TRUE(queries[0].valid && queries[1].valid);
}

}  // namespace
