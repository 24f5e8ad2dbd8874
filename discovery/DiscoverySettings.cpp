#include "DiscoverySettings.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <utility>

// The keys before the record: both are built in this order when the library loads.
const std::string MULTICAST_GROUP_IP = "MULTICAST_GROUP_IP";
const std::string MULTICAST_GROUP_PORT = "MULTICAST_GROUP_PORT";
const std::string UDP_LISTEN_PORT = "UDP_LISTEN_PORT";
const std::string TIMEOUT = "TIMEOUT";

DiscoverySettings settings;

namespace {

// White-space separated tokens; numbers end at their first non-digit, and the
// next token starts there.
class TokenReader {
 public:
  explicit TokenReader(std::string text) : text_(std::move(text)) {}

  bool atEnd() {
    skipSpace();
    return position_ >= text_.size();
  }

  std::string token() {
    skipSpace();
    const size_t start = position_;
    while (position_ < text_.size() && !isSpace(text_[position_])) ++position_;
    return text_.substr(start, position_ - start);
  }

  // Reads [sign] digits and stores the value when it lies in [low, high]. A value
  // out of range is consumed and dropped; without digits nothing is consumed, and
  // the text is read as the next key.
  template <typename Field>
  void number(Field& field, bool allowMinus) {
    skipSpace();
    size_t at = position_;
    bool negative = false;
    if (at < text_.size() && (text_[at] == '+' || (allowMinus && text_[at] == '-'))) negative = text_[at++] == '-';
    if (at >= text_.size() || !isDigit(text_[at])) return;
    int64_t value = 0;
    bool tooLarge = false;
    for (; at < text_.size() && isDigit(text_[at]); ++at) {
      value = value * 10 + (text_[at] - '0');
      if (value > int64_t(std::numeric_limits<uint32_t>::max())) {
        tooLarge = true;
        value = 0;
      }
    }
    position_ = at;
    if (negative) value = -value;
    if (!tooLarge && value >= int64_t(std::numeric_limits<Field>::min()) &&
        value <= int64_t(std::numeric_limits<Field>::max())) {
      field = Field(value);
    }
  }

 private:
  static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  void skipSpace() {
    while (position_ < text_.size() && isSpace(text_[position_])) ++position_;
  }

  std::string text_;
  size_t position_ = 0;
};

}  // namespace

void readSettings(DiscoverySettings& record, const char* fileName) {
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return;
  TokenReader reader(std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
  while (!reader.atEnd()) {
    const std::string key = reader.token();
    if (key == MULTICAST_GROUP_IP) {
      if (!reader.atEnd()) record.groupIp = reader.token();
    } else if (key == MULTICAST_GROUP_PORT) {
      reader.number(record.groupPort, false);
    } else if (key == UDP_LISTEN_PORT) {
      reader.number(record.listenPort, false);
    } else if (key == TIMEOUT) {
      reader.number(record.timeout, true);
    }
  }
}
