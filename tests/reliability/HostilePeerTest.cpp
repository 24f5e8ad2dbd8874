// Hostile peers against discover, loaded as a host loads it: whatever they do, the run
// ends within its bound, closes every socket it opened, and still reports each
// well-behaved server of the same run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LoadedLibrary.h"
#include "LoopbackPeers.h"
#include "OpenDescriptors.h"
#include "ScratchDirectory.h"
#include "ServerSimulator.h"
#include "WideString.h"

namespace {

using DiscoverFunction = WCHAR*();

// What one run left behind. services counts opening tags while addresses is a set, so an address
// reported twice raises the first and not the second.
struct RunOutcome {
  std::string document;
  std::set<std::string> addresses;
  size_t services = 0;
  double elapsedMs = 0;
  std::vector<SentAnswer> answers;
};

std::string wellBehavedAddress(int index) { return "127.0.1." + std::to_string(index + 1); }

class HostilePeers : public testing::Test {
 protected:
  // Acts on the announced port; the simulator's servers get the query when it calls
  // releaseServers, or when it returns.
  using Hostile = std::function<void(uint16_t listenPort, ServerSimulator& simulator,
                                     const std::function<void()>& releaseServers)>;

  // One discover with TIMEOUT timeoutMs. The query reaches `hostile` first; the
  // simulator's servers, the well-behaved ones connecting from 127.0.1.1 on, get the
  // same query after.
  RunOutcome discoverWith(int timeoutMs, std::vector<SimulatedServer> servers, const Hostile& hostile) {
    RunOutcome outcome;
    // The baseline is taken before the simulator and the tap exist, and the inner block ends both
    // before the second count, so their own sockets are not blamed on discover.
    const int descriptorsBefore = openDescriptorCount();
    {
      SimulatorOptions options;
      options.servers = std::move(servers);
      options.sourceBase = "127.0.1.1";
      // Both waits outlast the run's own time limit: a limit of 1500 gives 3500 ms here.
      options.ackWaitMs = timeoutMs + 2000;
      options.connectTimeoutMs = timeoutMs + 2000;
      ServerSimulator simulator(options);
      QueryTap tap;
      // Names the tap as the group to query, so the simulator hears nothing until the relay
      // forwards the datagram. The file has to be in place before discover is called.
      scratch_.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT " +
                                          std::to_string(tap.port()) + "\nTIMEOUT " + std::to_string(timeoutMs) + "\n");
      // discover blocks until its run ends, so the hostile peer has to act from a second thread.
      std::thread relay([&] {
        const uint16_t listenPort = tap.waitForQuery(timeoutMs + 5000);
        if (listenPort == 0) return;
        // Keeps a test that releases the servers early from having the query sent again by the
        // call after hostile. A plain bool is enough, since both calls happen on the relay thread.
        bool released = false;
        const std::function<void()> releaseServers = [&] {
          if (!released) tap.forwardTo(simulator.port());
          released = true;
        };
        hostile(listenPort, simulator, releaseServers);
        releaseServers();
      });

      const auto start = std::chrono::steady_clock::now();
      WCHAR* document = discover_();
      outcome.elapsedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      // Joined after the time is taken, so a relay that is still busy does not add to elapsedMs.
      // It must end before the block does, because it uses the tap and the simulator by reference.
      relay.join();
      char* utf8 = wcharStringToUTF8String(document);
      outcome.document = utf8;
      std::free(utf8);
      std::free(document);

      // Peer threads are joined before the held sockets are closed: a slow sender still uses a
      // connection that is also in held_, and closing it first would pull the descriptor from
      // under that thread.
      for (std::thread& peer : peers_) peer.join();
      peers_.clear();
      for (SOCKET connection : held_) os::closesocket(connection);
      held_.clear();
      simulator.stop();
      outcome.answers = simulator.answers();
    }
    const std::string open = "<service ip=\"";
    for (size_t at = outcome.document.find(open); at != std::string::npos; at = outcome.document.find(open, at)) {
      at += open.size();
      outcome.addresses.insert(outcome.document.substr(at, outcome.document.find('"', at) - at));
      ++outcome.services;
    }
    EXPECT_EQ(openDescriptorCount(), descriptorsBefore) << "a socket was left open";
    return outcome;
  }

  // Checks presence only. An extra address from a hostile peer passes here, which is why tests
  // that forbid one also compare services with an exact count.
  static void expectWellBehavedReported(const RunOutcome& outcome, int count) {
    for (int index = 0; index < count; ++index) {
      EXPECT_EQ(outcome.addresses.count(wellBehavedAddress(index)), 1u)
          << wellBehavedAddress(index) << " missing from " << outcome.document.substr(0, 400);
    }
  }

  // The run ends by its deadline plus the limit of the pass in progress, which is at
  // most the whole time limit; the rest is slack for a loaded machine.
  static void expectWithinBound(const RunOutcome& outcome, int timeoutMs) {
    // Ending early fails as well as ending late: for a limit of 1500 the accepted span is 1450 to
    // 6000 ms.
    EXPECT_GE(outcome.elapsedMs, timeoutMs - 50.0);
    EXPECT_LE(outcome.elapsedMs, 2.0 * timeoutMs + 3000.0);
  }

  // Entries keep the defaults of SimulatedServer, so a test sets only the fields in which a server
  // should differ.
  static std::vector<SimulatedServer> wellBehaved(int count) { return std::vector<SimulatedServer>(size_t(count)); }

  // Keeps a peer connected until discoverWith closes it after the run; otherwise the client would
  // see a hang-up instead of silence. It runs on the relay thread, and held_ is read only after
  // that thread is joined, so no lock is needed.
  void hold(SOCKET connection) {
    if (connection != INVALID_SOCKET) held_.push_back(connection);
  }

  // Declared first, so the scratch directory is current before the library loads and is removed
  // only after the library has been freed.
  ScratchDirectory scratch_;
  LoadedLibrary library_{ORMUND_FILE_NAME};
  DiscoverFunction* discover_ = library_.bind<DiscoverFunction>("discover");
  std::vector<SOCKET> held_;
  std::vector<std::thread> peers_;
};

TEST_F(HostilePeers, APeerThatConnectsLateAndSendsNothingEndsTheRunWithinItsBound) {
  const RunOutcome outcome = discoverWith(1500, wellBehaved(3), [&](uint16_t port, ServerSimulator& simulator,
                                                                     const std::function<void()>& releaseServers) {
    releaseServers();
    // Waits at most 1000 of the 1500 ms, so that the silent peer still connects within the run.
    simulator.waitForAnswers(3, 1000);
    hold(connectFrom("127.0.2.1", port));
  });
  expectWithinBound(outcome, 1500);
  EXPECT_EQ(outcome.services, 3u);
  expectWellBehavedReported(outcome, 3);
}

// The servers queued behind a silent peer are read once it has been quiet too long.
TEST_F(HostilePeers, APeerThatConnectsFirstAndSendsNothingHidesNoServer) {
  const RunOutcome outcome = discoverWith(1500, wellBehaved(3), [&](uint16_t port, ServerSimulator&,
                                                                     const std::function<void()>&) {
    // The servers get the query only after this returns, which puts the silent peer ahead of all
    // three in the listener's queue.
    hold(connectFrom("127.0.2.1", port));
  });
  expectWithinBound(outcome, 1500);
  EXPECT_EQ(outcome.services, 3u);
  expectWellBehavedReported(outcome, 3);
}

TEST_F(HostilePeers, TwoHundredPeersAtOnceAreAllKept) {
  const RunOutcome outcome = discoverWith(4000, wellBehaved(200), [](uint16_t, ServerSimulator&, const std::function<void()>&) {});
  expectWithinBound(outcome, 4000);
  EXPECT_EQ(outcome.services, 200u);
  expectWellBehavedReported(outcome, 200);
  // Being listed in the document and being acknowledged on the connection are checked separately,
  // so a server that was reported but never acknowledged still fails the test.
  int acknowledged = 0;
  for (const SentAnswer& answer : outcome.answers) acknowledged += answer.acknowledged;
  EXPECT_EQ(acknowledged, 200);
}

TEST_F(HostilePeers, PeersThatResetMidAnswerAreLeftOut) {
  const RunOutcome outcome = discoverWith(1500, wellBehaved(3), [&](uint16_t port, ServerSimulator&, const std::function<void()>&) {
    const std::string answer = answerWithPayload("reset");
    for (int peer = 0; peer < 5; ++peer) {
      const SOCKET connection = connectFrom(("127.0.2." + std::to_string(peer + 1)).c_str(), port);
      if (connection == INVALID_SOCKET) continue;
      // Sends 1000 of the answer's 2007 bytes, so the reset arrives with the answer still
      // incomplete. The exact count of 3 below then shows that none of these peers was reported.
      os::send(connection, answer.data(), 1000, 0);
      closeWithReset(connection);
    }
  });
  expectWithinBound(outcome, 1500);
  EXPECT_EQ(outcome.services, 3u) << outcome.document.substr(0, 400);
  expectWellBehavedReported(outcome, 3);
}

TEST_F(HostilePeers, APeerSendingItsAnswerOneByteAtATimeIsKept) {
  std::vector<SimulatedServer> servers = wellBehaved(2);
  SimulatedServer slow;
  slow.fault = AnswerFault::Split;
  slow.pieceSize = 1;
  slow.pauseMs = 1;
  servers.push_back(slow);
  const RunOutcome outcome = discoverWith(6000, servers, [](uint16_t, ServerSimulator&, const std::function<void()>&) {});
  expectWithinBound(outcome, 6000);
  EXPECT_EQ(outcome.services, 3u);
  expectWellBehavedReported(outcome, 3);
}

TEST_F(HostilePeers, APeerTooSlowToFinishIsCutOffAtTheBound) {
  const RunOutcome outcome = discoverWith(1500, wellBehaved(2), [&](uint16_t port, ServerSimulator& simulator,
                                                                     const std::function<void()>& releaseServers) {
    releaseServers();
    simulator.waitForAnswers(2, 1000);
    const SOCKET connection = connectFrom("127.0.2.1", port);
    if (connection == INVALID_SOCKET) return;
    hold(connection);
    // 2007 bytes at one every 20 ms would take 40 s; it stops when the client hangs up.
    peers_.emplace_back([connection] { sendSlowly(connection, answerWithPayload("slow"), 1, 20); });
  });
  expectWithinBound(outcome, 1500);
  // At 20 ms a byte, about 75 of the 2007 bytes can go out in 1500 ms, so the answer is never
  // whole and its address must be absent.
  EXPECT_EQ(outcome.addresses.count("127.0.2.1"), 0u);
  expectWellBehavedReported(outcome, 2);
}

TEST_F(HostilePeers, APeerThatNeverReadsTheAcknowledgementHoldsNothing) {
  const RunOutcome outcome = discoverWith(1500, wellBehaved(2), [&](uint16_t port, ServerSimulator&, const std::function<void()>&) {
    const SOCKET connection = connectFrom("127.0.2.1", port);
    if (connection == INVALID_SOCKET) return;
    const int tiny = 1;
    // The system raises so small a request to its own minimum, which leaves as little room for
    // unread bytes as it allows.
    os::setsockopt(connection, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&tiny), sizeof tiny);
    const std::string answer = answerWithPayload("deaf");
    os::send(connection, answer.data(), int(answer.size()), 0);
    // Left open and unread, so the client has to finish with this peer without its help.
    hold(connection);
  });
  expectWithinBound(outcome, 1500);
  EXPECT_EQ(outcome.addresses.count("127.0.2.1"), 1u) << "its answer was whole";
  expectWellBehavedReported(outcome, 2);
}

TEST_F(HostilePeers, AFloodFromUnexpectedSendersHidesNoServer) {
  const RunOutcome outcome = discoverWith(3000, wellBehaved(3), [&](uint16_t port, ServerSimulator&, const std::function<void()>&) {
    // Datagrams to the listener's port number and to the query's source.
    const SOCKET datagrams = os::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in destination;
    std::memset(&destination, 0, sizeof destination);
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = os::inet_addr("127.0.0.1");
    destination.sin_port = htons(port);
    const std::string junk(1500, '\x5A');
    for (int datagram = 0; datagram < 2000; ++datagram) {
      // Sizes run from 1 to 1500 bytes and start over, so 2000 datagrams cover each size at least
      // once.
      os::sendto(datagrams, junk.data(), int(1 + datagram % junk.size()), 0,
                 reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    }
    os::closesocket(datagrams);
    // Connections that close at once, or after a short answer or junk.
    for (int peer = 0; peer < 300; ++peer) {
      const std::string source = "127.0.3." + std::to_string(1 + peer % 250);
      const SOCKET connection = connectFrom(source.c_str(), port);
      if (connection == INVALID_SOCKET) continue;
      // The remainder picks the behaviour: 0 closes without sending, 1 sends between 2 bytes (peer
      // 1) and 299 bytes (peer 298) of junk, and 2 sends four bytes.
      if (peer % 3 == 1) os::send(connection, junk.data(), 1 + peer, 0);
      if (peer % 3 == 2) os::send(connection, "MXBQ", 4, 0);
      os::closesocket(connection);
    }
  });
  expectWithinBound(outcome, 3000);
  EXPECT_EQ(outcome.services, 3u) << outcome.document.substr(0, 400);
  expectWellBehavedReported(outcome, 3);
}

}  // namespace
