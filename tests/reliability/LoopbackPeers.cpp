/*
 * Makes blocking loopback connections that misbehave in chosen ways, and relays one query
 * datagram. Peers bind to a source address of their own, which is how a test tells them apart in
 * the reported document. QueryTap has a fixed order of use: waitForQuery stores the datagram that
 * forwardTo sends, so forwarding earlier would send an empty one.
 */
#include "LoopbackPeers.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "ServerSimulator.h"

namespace {

sockaddr_in loopbackAddress(const char* address, uint16_t port) {
  sockaddr_in result;
  std::memset(&result, 0, sizeof result);
  result.sin_family = AF_INET;
  result.sin_addr.s_addr = os::inet_addr(address);
  result.sin_port = htons(port);
  return result;
}

}  // namespace

SOCKET connectFrom(const char* source, uint16_t port) {
  const SOCKET connection = os::socket(AF_INET, SOCK_STREAM, 0);
  if (connection == INVALID_SOCKET) return connection;
  // Port 0 lets the system choose a free source port; only the address matters to the tests.
  const sockaddr_in local = loopbackAddress(source, 0);
  const sockaddr_in remote = loopbackAddress("127.0.0.1", port);
  if (os::bind(connection, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
      os::connect(connection, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
    // A failed attempt closes its socket here, so the caller owns one only when the result is
    // valid.
    os::closesocket(connection);
    return INVALID_SOCKET;
  }
  return connection;
}

int sendSlowly(SOCKET connection, const std::string& bytes, size_t pieceSize, int pauseMs) {
  int sent = 0;
  for (size_t at = 0; at < bytes.size(); at += pieceSize) {
    // The pause comes before each piece but the first, so none follows the last: 2007 bytes in
    // pieces of 1000 go as 1000, 1000 and 7 with two pauses.
    if (at > 0 && pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    const int piece = int(std::min(pieceSize, bytes.size() - at));
    const int count = os::send(connection, bytes.data() + at, piece, 0);
    // A failed send, as after the other side hangs up, ends the loop early, and the bytes counted
    // so far are returned.
    if (count <= 0) break;
    sent += count;
  }
  return sent;
}

void closeWithReset(SOCKET connection) {
  linger abortive;
  abortive.l_onoff = 1;
  // Lingering for zero seconds makes close drop unsent data and reset the connection.
  abortive.l_linger = 0;
  os::setsockopt(connection, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
  os::closesocket(connection);
}

std::string answerWithPayload(const std::string& payload) {
  SimulatedServer server;
  server.payload = payload;
  return answerBytes(server);
}

QueryTap::QueryTap() : socket_(os::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
  sockaddr_in local = loopbackAddress("127.0.0.1", 0);
  os::bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local);
  // Binding to port 0 leaves the choice to the system, so the real port has to be read back.
  socklen_t length = sizeof local;
  os::getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length);
  port_ = ntohs(local.sin_port);
}

QueryTap::~QueryTap() { os::closesocket(socket_); }

uint16_t QueryTap::waitForQuery(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    // Waits in slices of 50 ms so that the deadline is checked again between them. select changes
    // the set and may change the timeout, so both are rebuilt on each pass.
    timeval wait{0, 50000};
    if (os::select(int(socket_ + 1), &readable, nullptr, nullptr, &wait) <= 0) continue;
    char bytes[64];
    const int size = os::recvfrom(socket_, bytes, int(sizeof bytes), 0, nullptr, nullptr);
    uint16_t announced = 0;
    // A datagram that does not parse is dropped and the wait goes on toward the same deadline.
    if (size > 0 && parseQuery(bytes, size, &announced)) {
      query_.assign(bytes, size_t(size));
      return announced;
    }
  }
  return 0;
}

void QueryTap::forwardTo(uint16_t port) {
  const sockaddr_in destination = loopbackAddress("127.0.0.1", port);
  os::sendto(socket_, query_.data(), int(query_.size()), 0, reinterpret_cast<const sockaddr*>(&destination),
             sizeof destination);
}
