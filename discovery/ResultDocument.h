#pragma once
// The services document and the error document, built by plain concatenation:
// nothing inserted is escaped or validated.
#include <string>
#include <vector>

#include "ReceivedPacket.h"
#include "SocketException.h"
#include "WireFormat.h"

using AnswerRecord = ReceivedPacket<TalvernDiscoveryResponsePacket>;

std::string buildServiceList(const std::vector<AnswerRecord*>& answers);
std::string wrapServices(const std::string& inner);
std::string buildErrorElement(const SocketException& error);
