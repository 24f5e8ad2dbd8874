/*
 * Reads a discovery document by plain text search and turns it into a summary for the terminal.
 * readServicesDocument checks the outer element, then either takes an error message or walks the
 * service elements from left to right. Where the text breaks off, it keeps what it has read so far
 * and clears complete. formatSummary lists the resulting report and passes addresses, payloads and
 * error messages through escapeControlCharacters.
 */
#include "ServicesSummary.h"

#include <cstdio>

namespace {

// The reader compares these character by character, so other spacing or quoting in a document is
// not recognized.
const std::string OPEN = "<services>";
const std::string CLOSE = "</services>";
const std::string SERVICE_OPEN = "<service ip=\"";
const std::string SERVICE_ADDRESS_END = "\">";
const std::string SERVICE_CLOSE = "</service>";
const std::string ERROR_OPEN = "<error>";
const std::string ERROR_CLOSE = "</error>";

// compare clips at the end of the text, so a text that is too short is simply unequal. The
// position must not lie beyond the end, or compare throws.
bool startsWith(const std::string& text, size_t at, const std::string& prefix) {
  return text.compare(at, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The end of a payload is the first "</service>" that the next element or the end of
// the document follows.
size_t findPayloadEnd(const std::string& inner, size_t from) {
  // A close tag with other text after it belongs to the payload. If a payload is the letter a, a
  // close tag and the letter b, the first match is followed by b and passed over, and the real
  // close tag after b is taken.
  for (size_t at = inner.find(SERVICE_CLOSE, from); at != std::string::npos;
       at = inner.find(SERVICE_CLOSE, at + 1)) {
    const size_t after = at + SERVICE_CLOSE.size();
    if (after == inner.size() || startsWith(inner, after, SERVICE_OPEN)) return at;
  }
  return std::string::npos;
}

}  // namespace

ServicesReport readServicesDocument(const std::string& document) {
  ServicesReport report;
  if (!startsWith(document, 0, OPEN)) {
    report.complete = false;
    return report;
  }
  // The document must be long enough for both tags, which keeps the length computed below from
  // going under zero.
  const bool closed = endsWith(document, CLOSE) && document.size() >= OPEN.size() + CLOSE.size();
  report.complete = closed;
  const std::string inner =
      document.substr(OPEN.size(), document.size() - OPEN.size() - (closed ? CLOSE.size() : 0));
  if (startsWith(inner, 0, ERROR_OPEN)) {
    report.isError = true;
    const bool errorClosed = endsWith(inner, ERROR_CLOSE);
    // The message runs up to its close tag, or to the end of the text when that tag is missing.
    report.errorMessage = inner.substr(ERROR_OPEN.size(), inner.size() - ERROR_OPEN.size() -
                                                              (errorClosed ? ERROR_CLOSE.size() : 0));
    return report;
  }
  // Stands at the start of an element or at the end of the text. An empty inner text skips the
  // loop and gives a report without services.
  size_t at = 0;
  while (at < inner.size()) {
    if (!startsWith(inner, at, SERVICE_OPEN)) {
      report.complete = false;
      break;
    }
    const size_t addressStart = at + SERVICE_OPEN.size();
    const size_t addressEnd = inner.find(SERVICE_ADDRESS_END, addressStart);
    if (addressEnd == std::string::npos) {
      report.complete = false;
      break;
    }
    ServiceEntry entry;
    entry.address = inner.substr(addressStart, addressEnd - addressStart);
    const size_t payloadStart = addressEnd + SERVICE_ADDRESS_END.size();
    const size_t payloadEnd = findPayloadEnd(inner, payloadStart);
    if (payloadEnd == std::string::npos) {
      // A payload whose end is missing is still listed with the text that is there.
      entry.payload = inner.substr(payloadStart);
      report.services.push_back(entry);
      report.complete = false;
      break;
    }
    entry.payload = inner.substr(payloadStart, payloadEnd - payloadStart);
    report.services.push_back(entry);
    at = payloadEnd + SERVICE_CLOSE.size();
  }
  return report;
}

std::string escapeControlCharacters(const std::string& text) {
  std::string out;
  char code[8];
  for (size_t i = 0; i < text.size(); ++i) {
    // As a signed char, a UTF-8 byte of 0x80 or more would be negative and pass the test for
    // values below 0x20.
    const auto byte = static_cast<unsigned char>(text[i]);
    // The last byte has no successor; 0 takes its place and fails the range test below.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      out += code;
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      std::snprintf(code, sizeof code, "\\u%04X", next);
      out += code;
      // The second byte is already part of the code just written.
      ++i;
    } else {
      out += char(byte);
    }
  }
  return out;
}

std::string formatSummary(const ServicesReport& report) {
  // An error takes the place of the list, so services are not looked at.
  if (report.isError) return "discovery failed: " + escapeControlCharacters(report.errorMessage) + "\n";
  const size_t count = report.services.size();
  std::string out;
  if (count == 0) {
    out = "no server answered\n";
  } else {
    out = std::to_string(count) + (count == 1 ? " server answered:\n" : " servers answered:\n");
  }
  for (const ServiceEntry& service : report.services) {
    out += "  " + escapeControlCharacters(service.address) + "  " + escapeControlCharacters(service.payload) + "\n";
  }
  return out;
}
