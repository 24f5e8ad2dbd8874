// receivePacket on a TCP listener, fed over loopback by a peer that sends the fuzzed
// bytes and then closes, shuts its sending side, or resets. The record is complete
// exactly when 2007 bytes came (a reset may cut them short), holds the bytes sent,
// names the peer, the acknowledgement follows only a complete answer, and no
// descriptor is left open.
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <string>

#include "FuzzCheck.h"
#include "Socket.h"
#include "WireFormat.h"

namespace {

using Listener = Socket<TalvernDiscoveryResponsePacket>;

Listener& listener() {
  static Listener* socket = [] {
    auto* opened = new Listener(SOCKET_TYPE_TCP, SOCKET_FLAG_BIND, 0, 0);
    opened->open();
    return opened;
  }();
  return *socket;
}

int openDescriptorCount() {
  DIR* directory = opendir("/proc/self/fd");
  int count = 0;
  while (const dirent* entry = readdir(directory)) count += entry->d_name[0] != '.';
  closedir(directory);
  return count;
}

enum class Ending { Close, ShutDownSending, Reset };

sockaddr_in loopback(const std::string& dotted, uint16_t port) {
  sockaddr_in address;
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = os::inet_addr(dotted.c_str());
  address.sin_port = htons(port);
  return address;
}

// Each input connects from the next of 65536 loopback addresses, so that the closed
// connections waiting out their time on one address never use up its ports.
SOCKET connectToListener(const std::string& source) {
  const SOCKET peer = os::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in local = loopback(source, 0);
  const sockaddr_in remote = loopback("127.0.0.1", listener().getPort());
  FUZZ_CHECK(os::bind(peer, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0);
  FUZZ_CHECK(os::connect(peer, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0);
  return peer;
}

std::string nextSource() {
  static unsigned serial = 0;
  const unsigned n = serial++ % 65536;
  return "127.1." + std::to_string(n / 256) + "." + std::to_string(n % 256);
}

std::string readAll(SOCKET peer) {
  std::string received;
  char buffer[64];
  int count;
  while ((count = os::recv(peer, buffer, int(sizeof buffer), 0)) > 0) received.append(buffer, size_t(count));
  return received;
}

// libFuzzer's time-out alarm would interrupt the blocking socket calls; it is held
// back while one input runs and delivered after it.
class AlarmHeldBack {
 public:
  AlarmHeldBack() {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &previous_);
  }
  ~AlarmHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t ANSWER = sizeof(TalvernDiscoveryResponsePacket);
  const AlarmHeldBack heldBack;
  listener();
  const int descriptors = openDescriptorCount();
  const Ending ending = size == 0 ? Ending::Close : Ending(data[0] % 3);
  const std::string bytes = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string source = nextSource();
  const SOCKET peer = connectToListener(source);
  if (!bytes.empty()) FUZZ_CHECK(os::send(peer, bytes.data(), int(bytes.size()), 0) == int(bytes.size()));
  if (ending == Ending::Reset) {
    linger abortive{1, 0};
    os::setsockopt(peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
    os::closesocket(peer);
  } else if (ending == Ending::Close) {
    os::closesocket(peer);
  } else {
    os::shutdown(peer, SHUT_WR);
  }

  ReceivedPacket<TalvernDiscoveryResponsePacket>* record = listener().receivePacket(ACK_TEXT, ACK_SIZE, 2000);
  FUZZ_CHECK(record != nullptr);
  if (ending == Ending::Reset) {
    if (record->complete) FUZZ_CHECK(bytes.size() >= ANSWER);
  } else {
    FUZZ_CHECK(record->complete == (bytes.size() >= ANSWER));
    FUZZ_CHECK(record->senderAddress == source);
  }
  if (record->complete) FUZZ_CHECK(std::memcmp(record->data->bytes, bytes.data(), ANSWER) == 0);
  if (ending == Ending::ShutDownSending) {
    FUZZ_CHECK(readAll(peer) == (record->complete ? std::string(ACK_TEXT) : std::string()));
    os::closesocket(peer);
  }
  delete record;
  FUZZ_CHECK(openDescriptorCount() == descriptors);
  return 0;
}
