/*
 * Runs one discovery from settings to finished document. The listener opens before the query goes
 * out, because the query announces its port through the shared settings record. Answers are then
 * collected until the deadline, and the records stay owned by the run until the document is built
 * or a socket error ends it.
 */
#include "DiscoveryRun.h"

#include <cstdint>
#include <exception>

#include "DiscoverySettings.h"
#include "ExceptionBoundary.h"
#include "MulticastSocket.h"
#include "Socket.h"
#include "WireFormat.h"
#include "platform/Clock.h"

int64_t counterFrequency = 0;

// The frequency is fetched on the first call and kept. At 10,000,000 ticks per second, a counter
// of 25,000,000 gives 2500 ms.
double getTimeMs() {
  if (counterFrequency == 0) {
    LARGE_INTEGER frequency;
    os::QueryPerformanceFrequency(&frequency);
    counterFrequency = frequency.QuadPart;
  }
  LARGE_INTEGER counter;
  os::QueryPerformanceCounter(&counter);
  return double(counter.QuadPart) / (double(counterFrequency) * 0.001);
}

void deletePackets(std::vector<AnswerRecord*>& packets) {
  for (AnswerRecord* packet : packets) delete packet;
  packets.clear();
  packets.shrink_to_fit();
}

void sendDiscoveryQuery() {
  onlySocketExceptionEscapes([] {
    auto* sender = new MulticastSocket<void*>(0, settings.groupPort, 0);
    char* query = new char[QUERY_SIZE];
    buildQueryPacket(query, settings, PROTOCOL_VERSION);
    try {
      sender->open();
      sender->sendPacket(query, QUERY_SIZE, settings.groupIp.c_str());
    } catch (const SocketException& error) {
      // Nothing here frees itself, so both exits release the socket and the query.
      sender->close();
      delete sender;
      delete[] query;
      throw SocketException(error);
    }
    sender->close();
    delete sender;
    delete[] query;
  });
}

std::string runDiscovery() {
  return onlySocketExceptionEscapes([] {
    readSettings(settings, SETTINGS_FILE_NAME);
    auto* listener = new Socket<TalvernDiscoveryResponsePacket>(SOCKET_TYPE_TCP, SOCKET_FLAG_BIND, 0, settings.timeout);
    std::vector<AnswerRecord*> kept;
    try {
      listener->open();
      settings.listenPort = listener->getPort();
      sendDiscoveryQuery();
      const double start = getTimeMs();
      const double deadline = double(settings.timeout) + start;
      // Fractions are cut off, so less than one millisecond left ends the loop. A timeout of zero
      // or less still sends the query but collects nothing.
      int32_t remaining = int32_t(deadline - start);
      while (remaining > 0) {
        AnswerRecord* record = listener->receivePacket(ACK_TEXT, ACK_SIZE, remaining);
        const double now = getTimeMs();
        remaining = int32_t(deadline - now);
        if (record->complete) {
          kept.push_back(record);
        } else {
          // Incomplete answers don't extend the wait, since the deadline is fixed.
          delete record;
        }
      }
    } catch (const SocketException&) {
      listener->close();
      delete listener;
      deletePackets(kept);
      throw;
    }
    listener->close();
    delete listener;
    // The document copies out of the records, so it must be built before they are deleted.
    const std::string result = wrapServices(buildServiceList(kept));
    deletePackets(kept);
    return result;
  });
}
