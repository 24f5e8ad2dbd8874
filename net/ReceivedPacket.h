#pragma once
#include <string>

// One receive: the packet bytes (defined only when complete), the sender's dotted
// IPv4 address (empty when nothing arrived), and whether all sizeof(T) bytes came.
template <typename T>
struct ReceivedPacket {
  ReceivedPacket() : data(new T()), complete(false) {}
  ~ReceivedPacket() { delete data; }
  ReceivedPacket(const ReceivedPacket&) = delete;
  ReceivedPacket& operator=(const ReceivedPacket&) = delete;

  T* data;
  std::string senderAddress;
  bool complete;
};
