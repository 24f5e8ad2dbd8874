#pragma once
#include <string>
#include <vector>

#include "ResultDocument.h"

// One discovery: query the group, collect answers until the time limit, and return
// the services document. Throws only SocketException.
std::string runDiscovery();

// The query datagram to the group, announcing settings.listenPort.
void sendDiscoveryQuery();

// Milliseconds on the performance counter, with fractions, from an arbitrary origin.
double getTimeMs();

// Deletes every record and empties the list.
void deletePackets(std::vector<AnswerRecord*>& packets);

extern int64_t counterFrequency;
