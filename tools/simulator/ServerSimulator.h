#pragma once
// Simulated servers of the discovery protocol, for tests, the demo and the
// benchmark. One object listens for query datagrams on a UDP address (a unicast
// address, or a multicast group that it joins); for every valid 18-byte query, each
// of its servers connects back to the sender on the announced port, sends its
// answer (2007 bytes, or a fault), waits for "MXBR" and records what happened.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Sockets.h"

enum class AnswerFault {
  None,      // the 2007-byte answer in one go
  Short,     // only `shortLength` bytes, then the sending side is shut
  Split,     // the answer in pieces of `pieceSize` bytes with `pauseMs` between them
  Silent,    // connects and sends nothing
  Oversize,  // the answer followed by `extraBytes` more bytes
};

struct SimulatedServer {
  std::string payload = "Talvern server";  // any bytes; written from offset 7
  std::string lengthField;                 // the 3 bytes at offset 4; empty: the payload's length
  AnswerFault fault = AnswerFault::None;
  int answersPerQuery = 1;                 // several answers, one connection each
  int shortLength = 1000;
  int pieceSize = 1000;
  int pauseMs = 100;
  int extraBytes = 993;
};

struct SimulatorOptions {
  std::string listenAddress = "127.0.0.1";  // UDP address for the queries; "0.0.0.0" with a group
  uint16_t port = 0;                         // 0: the platform chooses (see port())
  std::string group;                         // a multicast group to join, or empty
  std::vector<SimulatedServer> servers = {SimulatedServer()};
  std::string sourceBase;                    // server k connects from this address + k; empty: any
  int connectTimeoutMs = 4000;
  int ackWaitMs = 4000;                      // also how long a silent peer holds its connection
  size_t recordCapacity = 4096;              // records kept without reallocating
};

struct SentAnswer {
  int server = 0;                // index into the options' servers
  char source[16] = {};          // the address the server connected from
  bool connected = false;
  int bytesSent = 0;
  bool acknowledged = false;     // "MXBR" arrived
  double connectToAckMs = 0;     // from the start of the connection attempt to the acknowledgement
};

struct ReceivedQuery {
  char sender[16] = {};
  uint16_t announcedPort = 0;
  bool valid = false;
};

// The 18-byte query's checks; the announced port when it is valid.
bool parseQuery(const char* bytes, int length, uint16_t* announcedPort);

// The bytes a server sends for one answer (2007, fewer or more by its fault).
std::string answerBytes(const SimulatedServer& server);

class ServerSimulator {
 public:
  // Opens the query socket at once; throws std::runtime_error when it cannot.
  explicit ServerSimulator(SimulatorOptions options);
  ~ServerSimulator();
  ServerSimulator(const ServerSimulator&) = delete;
  ServerSimulator& operator=(const ServerSimulator&) = delete;

  uint16_t port() const { return port_; }

  // Waits until `count` answers have ended (acknowledged or not), at most timeoutMs.
  bool waitForAnswers(size_t count, int timeoutMs);
  // Waits until `count` queries, valid or not, have arrived, at most timeoutMs.
  bool waitForQueries(size_t count, int timeoutMs);
  // Waits until no query is being answered, at most timeoutMs.
  bool waitUntilIdle(int timeoutMs);
  // Stops listening and waits for the answers in progress; the destructor does it too.
  void stop();

  std::vector<SentAnswer> answers() const;
  std::vector<ReceivedQuery> queries() const;

 private:
  void listenLoop();
  void answerQuery(const sockaddr_in& client);
  void answerOnce(int serverIndex, const sockaddr_in& destination);

  SimulatorOptions options_;
  SOCKET socket_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  bool stopping_ = false;
  bool busy_ = false;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SentAnswer> answers_;
  std::vector<ReceivedQuery> queries_;
  std::thread listener_;
};
