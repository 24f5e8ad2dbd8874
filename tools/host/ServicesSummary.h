#pragma once
// Reads a services document back into its servers, for a summary a person can read.
// The payloads are network input inserted without escaping: a payload can contain
// text that looks like markup, so this reading is a best effort and the summary
// shows control characters escaped.
#include <string>
#include <vector>

struct ServiceEntry {
  std::string address;
  std::string payload;
};

struct ServicesReport {
  std::vector<ServiceEntry> services;
  bool isError = false;
  std::string errorMessage;
  // False when the document does not end as one should (a zero byte in a payload
  // cuts it short).
  bool complete = true;
};

ServicesReport readServicesDocument(const std::string& document);

// Control characters (C0, DEL, C1) become \xNN or \u00NN so that a payload cannot
// drive the terminal.
std::string escapeControlCharacters(const std::string& text);

// "no server answered", or a count line and one line per server: address, payload.
std::string formatSummary(const ServicesReport& report);
