/*
 * Tests the socket classes with real traffic over the loopback address. A receiver usually binds
 * to port 0, getPort() tells which port the system gave it, and a Client thread or a second UDP
 * socket sends there. receivePacket() hands back a heap record even when nothing arrived, and the
 * test deletes it. Timing checks use the steady clock with wide margins, so that a slow machine
 * does not fail them. The last tests call the os:: functions directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

#include "MulticastSocket.h"
#include "Socket.h"

namespace {

using Clock = std::chrono::steady_clock;

// The packet size decides when a TCP receive is complete: 2007 bytes here, which the piece lists
// below add up to, exceed or miss.
struct Packet {
  char bytes[2007];
};

using Listener = Socket<Packet>;

sockaddr_in loopback(uint16_t port) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = os::inet_addr("127.0.0.1");
  // Port and address must be in network byte order; inet_addr() already returns it, while the port
  // needs htons().
  address.sin_port = htons(port);
  return address;
}

// A client on its own thread: connects, sends its pieces with a pause between
// them, then collects whatever comes back until the peer closes.
class Client {
 public:
  // The lambda copies its arguments, because the thread can outlive the constructor's parameters.
  Client(uint16_t port, std::vector<int> pieces, int pauseMs = 0)
      : thread_([=] { run(port, pieces, pauseMs); }) {}
  ~Client() {
    // Destroying a joinable std::thread ends the program, so a test that never asks for the reply
    // is joined here.
    if (thread_.joinable()) thread_.join();
  }
  std::string reply() {
    // Joining first makes reply_ complete and visible to this thread. A second call would throw,
    // since the thread is no longer joinable.
    thread_.join();
    return reply_;
  }

 private:
  void run(uint16_t port, const std::vector<int>& pieces, int pauseMs) {
    const SOCKET handle = os::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (os::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      os::closesocket(handle);
      // A failed connection leaves reply_ empty, just as a peer that closes without answering
      // does.
      return;
    }
    const int noDelay = 1;
    // Sends small pieces at once instead of letting the system hold them back and merge them.
    os::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    // Backs every send, so no piece may be longer than 4000 bytes.
    const std::string bytes(4000, 'p');
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      os::send(handle, bytes.data(), pieces[i], 0);
    }
    // Closes only the sending side: the receiver sees the end of the data, yet its reply can still
    // come back.
    os::shutdown(handle, SD_SEND);
    // WinSock takes this limit as a DWORD of milliseconds. It bounds each recv(), so a peer that
    // neither answers nor closes cannot hang the test.
    const DWORD limit = 3000;
    os::setsockopt(handle, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    char buffer[64];
    for (int count; (count = os::recv(handle, buffer, sizeof buffer, 0)) > 0;) reply_.append(buffer, size_t(count));
    os::closesocket(handle);
  }

  std::string reply_;
  // Must stay the last member: the thread starts as soon as it is constructed and appends to
  // reply_, which has to exist by then.
  std::thread thread_;
};

class OpenListener : public testing::Test {
 protected:
  void SetUp() override { listener.open(); }
  void TearDown() override { listener.close(); }
  // Port 0 lets the system pick a free port, so tests cannot collide on a fixed number.
  Listener listener{SOCKET_TYPE_TCP, SOCKET_FLAG_BIND, 0, 2000};
};

TEST_F(OpenListener, ReportsThePortThePlatformChose) { EXPECT_NE(listener.getPort(), 0); }

TEST(Socket, WithoutBindFlagKeepsTheConstructorsPort) {
  Listener socket(SOCKET_TYPE_TCP, 0, 4321, 0);
  socket.open();
  EXPECT_EQ(socket.getPort(), 4321);
  socket.close();
}

TEST(Socket, UnknownTypeThrowsAndCreatesNothing) {
  Listener socket(3, SOCKET_FLAG_BIND, 0, 0);
  try {
    socket.open();
    FAIL() << "no exception";
  } catch (const SocketException& error) {
    EXPECT_STREQ(error.what(), "Unknown socket type");
  }
  // Called although open() threw, so close() has to cope with an object whose opening failed.
  socket.close();
}

TEST_F(OpenListener, SendPacketIsRefusedOnTcp) {
  try {
    listener.sendPacket("abc", 3, "127.0.0.1");
    FAIL() << "no exception";
  } catch (const SocketException& error) {
    EXPECT_STREQ(error.what(), "sendPacket not supported for SOCKET_TYPE_TCP");
  }
}

TEST_F(OpenListener, NoClientGivesAnEmptyIncompleteRecordAfterTheWait) {
  const auto start = Clock::now();
  ReceivedPacket<Packet>* record = listener.receivePacket("MXBR", 4, 150);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_FALSE(record->complete);
  EXPECT_EQ(record->senderAddress, "");
  // The lower bound lies below the requested 150 ms because timers may fire slightly early; the
  // upper one only rules out a hang.
  EXPECT_GE(waited, 100);
  EXPECT_LT(waited, 3000);
  delete record;
}

TEST(Socket, NegativeWaitTakesTheObjectsTimeoutAndZeroOnlyPolls) {
  Listener listener(SOCKET_TYPE_TCP, SOCKET_FLAG_BIND, 0, 300);
  listener.open();
  // Measures one receive without a client. The returned record is deleted at once, since only the
  // duration counts.
  auto waitedFor = [&](int32_t timeoutMs) {
    const auto start = Clock::now();
    delete listener.receivePacket("MXBR", 4, timeoutMs);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  const auto objectsTimeout = waitedFor(-1);
  EXPECT_GE(objectsTimeout, 250);
  EXPECT_LT(objectsTimeout, 3000);
  // The bound of 250 lies below the object's own 300 ms, so a zero that fell back to that timeout
  // would fail.
  EXPECT_LT(waitedFor(0), 250);
  listener.close();
}

int startUps = 0;
// Counts the call and forwards it to the real start-up, so the sockets under test still work. The
// counter is global because a plain function pointer cannot carry state.
int WINAPI countingStartUp(WORD version, WSADATA* data) {
  ++startUps;
  return os::WSAStartup(version, data);
}

TEST(Socket, EveryOpenStartsTheNetworkStack) {
  setNetworkStartupForTesting(countingStartUp);
  startUps = 0;
  Listener first(SOCKET_TYPE_TCP, SOCKET_FLAG_BIND, 0, 0);
  MulticastSocket<void*> second(0, 1, 0);
  first.open();
  second.open();
  setNetworkStartupForTesting(nullptr);
  // One start per open() is expected, across two different socket classes, so a start-up done once
  // per process would give 1 and fail.
  EXPECT_EQ(startUps, 2);
  first.close();
  second.close();
}

struct ClientCase {
  const char* name;
  std::vector<int> pieces;
  int pauseMs;
  int replyLength;
  bool complete;
  std::string reply;
};

// Lets GoogleTest print the case name on failure instead of the raw bytes of the struct.
void PrintTo(const ClientCase& value, std::ostream* out) { *out << value.name; }

// Combines the open listener with the parameter, so each case gets a fresh port and no leftover
// connection from the one before.
class ClientOnLoopback : public OpenListener, public testing::WithParamInterface<ClientCase> {};

TEST_P(ClientOnLoopback, GetsTheReplyOnlyForAWholePacket) {
  Client client(listener.getPort(), GetParam().pieces, GetParam().pauseMs);
  ReceivedPacket<Packet>* record = listener.receivePacket("MXBR", GetParam().replyLength, 2000);
  EXPECT_EQ(record->complete, GetParam().complete);
  // The sender's address is filled in even for an incomplete packet; it stays empty only when
  // nobody connected.
  EXPECT_EQ(record->senderAddress, "127.0.0.1");
  if (record->complete) {
    EXPECT_EQ(std::string(record->data->bytes, 2007), std::string(2007, 'p'));
  }
  // Waits for the client to finish, so the reply is compared only after the peer has closed or the
  // client's own limit has passed.
  EXPECT_EQ(client.reply(), GetParam().reply);
  delete record;
}

// The split case sends 1000 + 500 + 507 = 2007 bytes with 300 ms of pauses, well within the 2000
// ms limit, so it completes. 1000 + 500 stops short and gets no reply. Oversize shows that the 993
// bytes beyond the packet do not spoil it, and a reply length of 0 sends nothing back.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClientOnLoopback,
    testing::Values(ClientCase{"Short", {1000}, 0, 4, false, ""},
                    ClientCase{"Whole", {2007}, 0, 4, true, "MXBR"},
                    ClientCase{"WholeWithoutReply", {2007}, 0, 0, true, ""},
                    ClientCase{"Oversize", {3000}, 0, 4, true, "MXBR"},
                    ClientCase{"SplitWithPauses", {1000, 500, 507}, 150, 4, true, "MXBR"},
                    ClientCase{"SplitButShort", {1000, 500}, 150, 4, false, ""}),
    [](const testing::TestParamInfo<ClientCase>& info) { return std::string(info.param.name); });

TEST(Socket, ConnectionLimitCountsInTotalNotPerReceive) {
  Listener listener(SOCKET_TYPE_TCP, SOCKET_FLAG_BIND, 0, 0);
  listener.open();
  // Pieces every 150 ms never finish within 400 ms in total, though each wait is short.
  Client client(listener.getPort(), {200, 200, 200, 200, 200, 200, 200, 200, 200, 207}, 150);
  const auto start = Clock::now();
  ReceivedPacket<Packet>* record = listener.receivePacket("MXBR", 4, 400);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  EXPECT_FALSE(record->complete);
  // Nine pauses of 150 ms make 1350 ms for the full 2007 bytes. A limit restarted at each receive
  // would wait that long and succeed, so staying under 1200 ms proves that the 400 ms cover the
  // whole connection.
  EXPECT_LT(waited, 1200);
  delete record;
  listener.close();
}

struct TimevalCase {
  int32_t ms;
  int64_t seconds;
  int64_t microseconds;
};

void PrintTo(const TimevalCase& value, std::ostream* out) { *out << value.ms << " ms"; }

class ToTimeval : public testing::TestWithParam<TimevalCase> {};

TEST_P(ToTimeval, ConvertsEveryInt32) {
  const timeval value = Listener::toTimeval(GetParam().ms);
  EXPECT_EQ(int64_t(value.tv_sec), GetParam().seconds);
  EXPECT_EQ(int64_t(value.tv_usec), GetParam().microseconds);
}

// Seconds are cut toward zero and the rest keeps the sign: -1500 ms gives -1 s and -500000 us.
// 2147484 ms is the first value whose product with 1000 no longer fits in 32 bits, so it catches a
// conversion that multiplies before dividing.
INSTANTIATE_TEST_SUITE_P(Cases, ToTimeval,
                         testing::Values(TimevalCase{2500, 2, 500000}, TimevalCase{999, 0, 999000},
                                         TimevalCase{-1500, -1, -500000}, TimevalCase{0, 0, 0},
                                         TimevalCase{2147484, 2147, 484000},
                                         TimevalCase{INT32_MAX, 2147483, 647000},
                                         TimevalCase{INT32_MIN, -2147483, -648000}),
                         [](const testing::TestParamInfo<TimevalCase>& info) {
                           const int64_t ms = info.param.ms;
                           // Test names may not contain a minus sign, so it is spelled out. The
                           // value is widened to 64 bits first, because negating INT32_MIN would
                           // overflow.
                           return (ms < 0 ? "Minus" : "Ms") + std::to_string(ms < 0 ? -ms : ms);
                         });

TEST(Socket, FailingTimeLimitWritesOneLineAndThrows) {
  Listener socket(SOCKET_TYPE_TCP, 0, 0, 0);
  testing::internal::CaptureStdout();
  try {
    socket.setTimeout(INVALID_SOCKET, 100);
    ADD_FAILURE() << "no exception";
  } catch (const SocketException& error) {
    EXPECT_STREQ(error.what(), "set timeout failed");
  }
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output.rfind("set timeout failed..", 0), 0u) << output;
  // The first line break must also be the last character, which means exactly one line was
  // written.
  EXPECT_EQ(output.find('\n'), output.size() - 1) << output;
}

TEST(Socket, NegativeTimeoutIsAcceptedAsAnUnsignedCount) {
  Listener socket(SOCKET_TYPE_TCP, SOCKET_FLAG_BIND, 0, -1);
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(socket.open());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  socket.close();
}

struct Datagram {
  char bytes[16];
};

class UdpPair : public testing::Test {
 protected:
  void SetUp() override { receiver.open(); }
  void TearDown() override { receiver.close(); }
  // The 300 ms limit bounds the receives below that find no datagram.
  Socket<Datagram> receiver{SOCKET_TYPE_UDP, SOCKET_FLAG_BIND, 0, 300};
};

TEST_F(UdpPair, DatagramOfThePacketSizeIsComplete) {
  Socket<Datagram> toReceiver(SOCKET_TYPE_UDP, 0, receiver.getPort(), 0);
  toReceiver.open();
  // Exactly the 16 bytes of Datagram, the size at which the record counts as complete.
  toReceiver.sendPacket("0123456789abcdef", 16, "127.0.0.1");
  ReceivedPacket<Datagram>* record = receiver.receivePacket("MXBR", 4, 0);
  EXPECT_TRUE(record->complete);
  EXPECT_EQ(record->senderAddress, "127.0.0.1");
  EXPECT_EQ(std::string(record->data->bytes, 16), "0123456789abcdef");
  delete record;
  toReceiver.close();
}

TEST_F(UdpPair, LongerDatagramIsIncomplete) {
  Socket<Datagram> toReceiver(SOCKET_TYPE_UDP, 0, receiver.getPort(), 0);
  toReceiver.open();
  // 19 bytes do not fit the 16-byte packet. The excess of a datagram is not kept for a later
  // receive, so the record must be incomplete.
  toReceiver.sendPacket("0123456789abcdefXYZ", 19, "127.0.0.1");
  ReceivedPacket<Datagram>* record = receiver.receivePacket(nullptr, 0, 0);
  EXPECT_FALSE(record->complete);
  delete record;
  toReceiver.close();
}

TEST_F(UdpPair, TimeLimitGivesAnEmptyIncompleteRecord) {
  ReceivedPacket<Datagram>* record = receiver.receivePacket(nullptr, 0, 0);
  EXPECT_FALSE(record->complete);
  EXPECT_EQ(record->senderAddress, "");
  delete record;
}

// Exposes the handle to read the options back.
class InspectedMulticastSocket : public MulticastSocket<void*> {
 public:
  using MulticastSocket::MulticastSocket;
  // The caller picks the value type to suit the option; a failed query leaves the zero from the
  // initialisation.
  template <typename Value>
  Value option(int name) const {
    Value value{};
    socklen_t length = sizeof value;
    os::getsockopt(handle, IPPROTO_IP, name, reinterpret_cast<char*>(&value), &length);
    return value;
  }
};

TEST(MulticastSocket, SetsInterfaceTimeToLiveAndLoopbackAndSendsToItsPort) {
  Socket<Datagram> receiver(SOCKET_TYPE_UDP, SOCKET_FLAG_BIND, 0, 1000);
  receiver.open();
  InspectedMulticastSocket sender(0, receiver.getPort(), 0);
  sender.open();
  EXPECT_EQ(sender.option<uint32_t>(IP_MULTICAST_IF), 0u);
  // Only the low byte is compared, which holds the whole range of a time to live.
  EXPECT_EQ(sender.option<int>(IP_MULTICAST_TTL) & 0xFF, 64);
  EXPECT_EQ(sender.option<int>(IP_MULTICAST_LOOP) & 0xFF, 0);
  sender.sendPacket("to the group port", 16, "127.0.0.1");
  ReceivedPacket<Datagram>* record = receiver.receivePacket(nullptr, 0, 0);
  EXPECT_TRUE(record->complete);
  // The text has 17 characters but 16 are sent, so the final t is missing.
  EXPECT_EQ(std::string(record->data->bytes, 16), "to the group por");
  delete record;
  sender.close();
  receiver.close();
}

}  // namespace

namespace {

// The WinSock meanings that the Linux layer reproduces.
TEST(PlatformSockets, LowWaterMarkIsNotOffered) {
  const SOCKET handle = os::socket(AF_INET, SOCK_STREAM, 0);
  const int mark = 2007;
  // WinSock refuses this option while Linux itself knows it, so the layer has to reject it for
  // both platforms to behave alike.
  EXPECT_EQ(os::setsockopt(handle, SOL_SOCKET, SO_RCVLOWAT, reinterpret_cast<const char*>(&mark), sizeof mark),
            SOCKET_ERROR);
  EXPECT_EQ(os::WSAGetLastError(), WSAENOPROTOOPT);
  os::closesocket(handle);
}

TEST(PlatformSockets, NonBlockingConnectReportsWouldBlock) {
  Socket<Packet> listener(SOCKET_TYPE_TCP, SOCKET_FLAG_BIND, 0, 0);
  listener.open();
  const SOCKET handle = os::socket(AF_INET, SOCK_STREAM, 0);
  unsigned long nonBlocking = 1;
  ASSERT_EQ(os::ioctlsocket(handle, FIONBIO, &nonBlocking), 0);
  const sockaddr_in address = loopback(listener.getPort());
  const int result = os::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // A loopback connection may complete at once, so success is accepted too; only the error code of
  // a pending one is fixed.
  if (result != 0) {
    EXPECT_EQ(os::WSAGetLastError(), WSAEWOULDBLOCK);
  }
  os::closesocket(handle);
  listener.close();
}

}  // namespace
