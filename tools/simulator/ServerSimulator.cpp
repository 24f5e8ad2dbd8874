/*
 * Plays a set of servers for a discovery client: it waits for a query datagram, connects back over
 * TCP to the port the query announces, sends the configured answers and waits for
 * acknowledgements. The constructor opens the UDP socket and starts listenLoop, which takes one
 * query at a time and lets answerQuery run the servers on threads of their own. Queries and
 * answers are recorded under mutex_, and changed_ wakes the wait functions after a change. stop
 * ends the loop, joins it and then closes the socket.
 */
#include "ServerSimulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

// 4 bytes of tag, 3 of length and 2000 for the payload.
constexpr int ANSWER_SIZE = 2007;
// 4 bytes of tag, 6 for the port digits and 8 for the text 1.000000.
constexpr int QUERY_LENGTH = 18;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The longest text has four octets of three digits, 15 characters with the dots, and fills the
// array with its terminator. ntohl puts the first octet into the top byte on any host.
void dottedText(in_addr address, char (&text)[16]) {
  const uint32_t value = ntohl(address.s_addr);
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(value >> 24), unsigned((value >> 16) & 255),
                unsigned((value >> 8) & 255), unsigned(value & 255));
}

timeval timevalOf(int ms) {
  timeval value;
  value.tv_sec = ms / 1000;
  // tv_usec has to stay below a million, so it gets just the remainder: 1500 ms become 1 s and
  // 500000 us.
  value.tv_usec = (ms % 1000) * 1000;
  return value;
}

// False on a timeout and on an error of select alike. The first argument of select is the highest
// descriptor plus one, which POSIX needs and Windows ignores.
bool waitReadable(SOCKET handle, int ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(handle, &readable);
  timeval wait = timevalOf(ms);
  return os::select(int(handle + 1), &readable, nullptr, nullptr, &wait) > 0;
}

// A non-blocking connect bounded by timeoutMs, then blocking again.
bool connectWithin(SOCKET handle, const sockaddr_in& destination, int timeoutMs) {
  unsigned long nonBlocking = 1;
  if (os::ioctlsocket(handle, FIONBIO, &nonBlocking) != 0) return false;
  bool connected =
      os::connect(handle, reinterpret_cast<const sockaddr*>(&destination), sizeof destination) == 0;
  // This code means that the connect is still under way; with another error the attempt is over.
  if (!connected && os::WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_SET(handle, &writable);
    FD_ZERO(&failed);
    FD_SET(handle, &failed);
    timeval wait = timevalOf(timeoutMs);
    // The failed set is there because Windows reports a refused connect in it, which ends the wait
    // early. Being writable shows that the attempt has ended, and SO_ERROR then tells whether it
    // succeeded.
    if (os::select(int(handle + 1), nullptr, &writable, &failed, &wait) > 0 && FD_ISSET(handle, &writable)) {
      int error = 0;
      socklen_t length = sizeof error;
      connected = os::getsockopt(handle, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
                  error == 0;
    }
  }
  // sendAll relies on a blocking socket.
  unsigned long blocking = 0;
  os::ioctlsocket(handle, FIONBIO, &blocking);
  return connected;
}

int sendAll(SOCKET handle, const char* data, int length) {
  int sent = 0;
  while (sent < length) {
    // send may take part of the data, so the loop goes on from the first unsent byte. An error
    // ends it, and the caller can compare the returned count with the length.
    const int count = os::send(handle, data + sent, length - sent, 0);
    if (count <= 0) break;
    sent += count;
  }
  return sent;
}

// Reads up to 4 bytes of acknowledgement, or until the peer closes or ms pass.
std::string readAcknowledgement(SOCKET handle, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  std::string received;
  char buffer[64];
  while (received.size() < 4) {
    // The end is fixed once and the time left is worked out anew, so bytes that trickle in one by
    // one cannot stretch the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || !waitReadable(handle, int(left))) break;
    // The buffer holds more than 4 bytes so that surplus ones are seen: they make the later
    // comparison with MXBR fail.
    const int count = os::recv(handle, buffer, int(sizeof buffer), 0);
    if (count <= 0) break;
    received.append(buffer, size_t(count));
  }
  return received;
}

}  // namespace

// Accepts a datagram only when its whole layout fits; the length is compared first so that the
// fixed offsets below stay inside the data. announcedPort is written on success only.
bool parseQuery(const char* bytes, int length, uint16_t* announcedPort) {
  if (length != QUERY_LENGTH || std::memcmp(bytes, "MXBQ", 4) != 0) return false;
  if (std::memcmp(bytes + 10, "1.000000", 8) != 0) return false;
  uint32_t port = 0;
  int digits = 0;
  // Reads up to six digits, the full width of the field, so that a sixth digit is noticed and
  // refused below. The largest value, 999999, fits in 32 bits.
  for (; digits < 6 && bytes[4 + digits] >= '0' && bytes[4 + digits] <= '9'; ++digits) {
    port = port * 10 + uint32_t(bytes[4 + digits] - '0');
  }
  if (digits == 0 || digits > 5 || port == 0 || port > 65535) return false;
  // The rest of the field must be zero bytes. For the port 49152 this leaves just offset 9 to
  // check.
  for (int i = 4 + digits; i < 10; ++i) {
    if (bytes[i] != 0) return false;
  }
  *announcedPort = uint16_t(port);
  return true;
}

// Builds a full answer first and then changes it for the faults that concern its bytes. Split is
// not among them, since it affects only how answerOnce sends.
std::string answerBytes(const SimulatedServer& server) {
  // A short payload is followed by zero bytes up to the full size.
  std::string bytes(ANSWER_SIZE, '\0');
  bytes.replace(0, 4, "MXBA");
  std::string length = server.lengthField;
  if (length.empty()) {
    char text[8];
    // The field has three digits, so 5 bytes give 005 and the number stops at 999. A payload of
    // 1500 bytes announces 999 but is still copied whole.
    std::snprintf(text, sizeof text, "%03d", int(std::min<size_t>(server.payload.size(), 999)));
    length = text;
  }
  // As many characters go in as come out, so the later fields stay in place. A given field of one
  // character leaves zero bytes after it.
  bytes.replace(4, std::min<size_t>(length.size(), 3), length, 0, 3);
  // Payload bytes past the first 2000 are dropped.
  bytes.replace(7, std::min<size_t>(server.payload.size(), ANSWER_SIZE - 7), server.payload, 0, ANSWER_SIZE - 7);
  switch (server.fault) {
    case AnswerFault::Short: bytes.resize(size_t(std::clamp(server.shortLength, 0, ANSWER_SIZE))); break;
    case AnswerFault::Silent: bytes.clear(); break;
    case AnswerFault::Oversize: bytes.append(size_t(std::max(server.extraBytes, 0)), 'x'); break;
    default: break;
  }
  return bytes;
}

ServerSimulator::ServerSimulator(SimulatorOptions options) : options_(std::move(options)) {
  // The capacity reserved here is also the limit for the records: once it is reached, further ones
  // are not stored, so the vectors do not reallocate during a run.
  answers_.reserve(options_.recordCapacity);
  queries_.reserve(options_.recordCapacity);
  WSADATA data;
  if (os::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("network start-up failed");
  socket_ = os::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (socket_ == INVALID_SOCKET) throw std::runtime_error("cannot create the query socket");
  const int reuse = 1;
  // The option has to be set before bind to have an effect.
  os::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
  sockaddr_in local;
  std::memset(&local, 0, sizeof local);
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = os::inet_addr(options_.listenAddress.c_str());
  local.sin_port = htons(options_.port);
  socklen_t length = sizeof local;
  // With port 0 the system picks a free port, so the real one is read back from the socket.
  if (os::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      os::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    // The destructor does not run after a throw in the constructor, so the socket is closed here.
    os::closesocket(socket_);
    throw std::runtime_error("cannot bind the query socket to " + options_.listenAddress);
  }
  port_ = ntohs(local.sin_port);
  // With a group set, the socket also receives datagrams sent to that multicast address, on an
  // interface the system chooses.
  if (!options_.group.empty()) {
    ip_mreq membership;
    membership.imr_multiaddr.s_addr = os::inet_addr(options_.group.c_str());
    membership.imr_interface.s_addr = htonl(INADDR_ANY);
    if (os::setsockopt(socket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&membership),
                       sizeof membership) != 0) {
      os::closesocket(socket_);
      throw std::runtime_error("cannot join the group " + options_.group);
    }
  }
  // Started last, because the loop uses the socket and the record vectors at once.
  listener_ = std::thread([this] { listenLoop(); });
}

ServerSimulator::~ServerSimulator() { stop(); }

// Sets the flag under the lock but joins without it, because the loop needs the lock to see the
// flag. A query that is being answered is finished first. The socket is closed after the join,
// while nothing reads from it any more, and a later call returns at the flag.
void ServerSimulator::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  if (listener_.joinable()) listener_.join();
  os::closesocket(socket_);
}

void ServerSimulator::listenLoop() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
    }
    // The wait is short so that the loop soon comes back to the check of stopping_.
    if (!waitReadable(socket_, 50)) continue;
    // Larger than a query, so that a datagram of 19 bytes shows up as 19 and is refused instead of
    // being cut to a size that fits.
    char bytes[64];
    sockaddr_in sender;
    std::memset(&sender, 0, sizeof sender);
    socklen_t length = sizeof sender;
    const int size = os::recvfrom(socket_, bytes, int(sizeof bytes), 0, reinterpret_cast<sockaddr*>(&sender), &length);
    if (size < 0) continue;
    ReceivedQuery query;
    dottedText(sender.sin_addr, query.sender);
    query.valid = parseQuery(bytes, size, &query.announcedPort);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (queries_.size() < queries_.capacity()) queries_.push_back(query);
      // Set in the same locked step as the record. A caller that waits for the query and then for
      // idle therefore cannot get through before the answers are done.
      busy_ = query.valid;
    }
    changed_.notify_all();
    if (!query.valid) continue;
    // The answer goes to the sender's address but to the port named in the query, not the one it
    // was sent from.
    sender.sin_port = htons(query.announcedPort);
    answerQuery(sender);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
    }
    changed_.notify_all();
  }
}

// All servers at once: each on its own thread, released together once all exist.
// The query is answered when all of them end.
void ServerSimulator::answerQuery(const sockaddr_in& client) {
  std::mutex startMutex;
  std::condition_variable startSignal;
  bool go = false;
  std::vector<std::thread> servers;
  servers.reserve(options_.servers.size());
  for (size_t index = 0; index < options_.servers.size(); ++index) {
    // The threads are joined before this function returns, so they can refer to its locals. The
    // index is copied because the loop goes on changing it.
    servers.emplace_back([&, index] {
      {
        std::unique_lock<std::mutex> lock(startMutex);
        startSignal.wait(lock, [&] { return go; });
      }
      // A count of zero or less still gives one answer.
      for (int answer = 0; answer < std::max(options_.servers[index].answersPerQuery, 1); ++answer) {
        answerOnce(int(index), client);
      }
    });
  }
  {
    std::lock_guard<std::mutex> lock(startMutex);
    // A thread that reaches its wait after the notification finds the flag set and goes on without
    // sleeping.
    go = true;
  }
  startSignal.notify_all();
  for (std::thread& server : servers) server.join();
}

// Makes one connection for one server and stores a record whatever the outcome, so a failed
// connect counts in waitForAnswers too.
void ServerSimulator::answerOnce(int serverIndex, const sockaddr_in& destination) {
  const SimulatedServer& server = options_.servers[size_t(serverIndex)];
  SentAnswer record;
  record.server = serverIndex;
  const SOCKET connection = os::socket(AF_INET, SOCK_STREAM, 0);
  if (connection != INVALID_SOCKET) {
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    if (!options_.sourceBase.empty()) {
      // Gives the servers consecutive source addresses: with a base that ends in .10, server 2
      // gets the one that ends in .12. The addition needs host byte order, hence the two
      // conversions.
      local.sin_addr.s_addr = htonl(ntohl(os::inet_addr(options_.sourceBase.c_str())) + uint32_t(serverIndex));
      os::bind(connection, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    }
    // Without this, TCP could hold back the small pieces of a split answer and send them joined.
    const int noDelay = 1;
    os::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    const auto start = Clock::now();
    record.connected = connectWithin(connection, destination, options_.connectTimeoutMs);
    if (record.connected) {
      socklen_t length = sizeof local;
      // Reads back the address in use, since the system picks one when no base is set.
      if (os::getsockname(connection, reinterpret_cast<sockaddr*>(&local), &length) == 0) {
        dottedText(local.sin_addr, record.source);
      }
      const std::string bytes = answerBytes(server);
      if (server.fault == AnswerFault::Split) {
        // A piece is at least 1 byte, or the loop would not advance. 2007 bytes in pieces of 1000
        // go out as 1000, 1000 and 7, with a pause before the second and the third.
        for (size_t at = 0; at < bytes.size(); at += size_t(std::max(server.pieceSize, 1))) {
          if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(server.pauseMs));
          const int piece = int(std::min(bytes.size() - at, size_t(std::max(server.pieceSize, 1))));
          const int sent = sendAll(connection, bytes.data() + at, piece);
          record.bytesSent += sent;
          if (sent < piece) break;
        }
      } else {
        record.bytesSent = sendAll(connection, bytes.data(), int(bytes.size()));
      }
      // Closes just the sending side: the client sees the end of the answer while its
      // acknowledgement can still arrive.
      if (server.fault == AnswerFault::Short) os::shutdown(connection, SD_SEND);
      // A silent server has sent nothing by now, so it holds the connection open here until the
      // client sends or closes, or the time is up.
      const std::string acknowledgement = readAcknowledgement(connection, options_.ackWaitMs);
      record.acknowledged = acknowledgement == "MXBR";
      // Measured from before the connect. Without an acknowledgement it includes the time spent
      // waiting for one.
      record.connectToAckMs = millisecondsSince(start);
    }
    os::closesocket(connection);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (answers_.size() < answers_.capacity()) answers_.push_back(record);
  }
  changed_.notify_all();
}

// Counts the records since construction, not since this call, and returns false when the time runs
// out first.
bool ServerSimulator::waitForAnswers(size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return answers_.size() >= count; });
}

bool ServerSimulator::waitForQueries(size_t count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return queries_.size() >= count; });
}

// Also true before a first query has come in, so a caller should wait for the query first.
bool ServerSimulator::waitUntilIdle(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !busy_; });
}

// Returns a copy made under the lock, which the caller can read while further answers are being
// recorded.
std::vector<SentAnswer> ServerSimulator::answers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return answers_;
}

std::vector<ReceivedQuery> ServerSimulator::queries() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queries_;
}
