// appendHexToFile with any digit text: the file keeps what it held and grows by
// exactly the bytes the whole digit pairs spell (a byte that is no digit counts as 0).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "FuzzCheck.h"
#include "platform/Types.h"

extern "C" void appendHexToFile(const WCHAR* path, const char* digits);

namespace {

int digitValue(char c) {
  static const char hex[] = "0123456789abcdef";
  const char* found = c == 0 ? nullptr : std::strchr(hex, std::tolower(static_cast<unsigned char>(c)));
  return found == nullptr ? 0 : int(found - hex);
}

std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/ormund-fuzz-hex-" + std::to_string(getpid());
  static const std::basic_string<WCHAR> widePath(path.begin(), path.end());
  std::string digits(reinterpret_cast<const char*>(data), size);
  digits.resize(digits.find('\0') == std::string::npos ? digits.size() : digits.find('\0'));

  const std::string before = "kept\n";
  std::ofstream(path, std::ios::binary) << before;
  appendHexToFile(widePath.c_str(), digits.c_str());

  std::string expected = before;
  for (size_t k = 0; k + 1 < digits.size(); k += 2) {
    expected += char(16 * digitValue(digits[k]) + digitValue(digits[k + 1]));
  }
  FUZZ_CHECK(contentOf(path) == expected);
  std::remove(path.c_str());
  return 0;
}
