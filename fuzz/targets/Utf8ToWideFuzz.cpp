// UTF-8 to wide text: any bytes give well-formed UTF-16 in a block that ends at its
// terminator, and well-formed UTF-8 comes back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "Unicode.h"
#include "WideString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

  WCHAR* wide = UTF8StringToWcharString(text.c_str());
  FUZZ_CHECK(wide != nullptr);
  const Units units(wide);
  FUZZ_CHECK(units.size() <= text.size());
  FUZZ_CHECK(!hasLoneSurrogate(units));
  FUZZ_CHECK(text.empty() == units.empty());

  char* back = wcharStringToUTF8String(wide);
  FUZZ_CHECK(back != nullptr);
  FUZZ_CHECK(isWellFormedUtf8(back));
  if (isWellFormedUtf8(text)) FUZZ_CHECK(text == back);
  std::free(back);
  std::free(wide);
  return 0;
}
