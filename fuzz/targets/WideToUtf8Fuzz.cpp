// Wide text to UTF-8: any units give well-formed UTF-8, and converting back gives the
// same units, except that each lone surrogate has become U+FFFD.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzCheck.h"
#include "Unicode.h"
#include "WideString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Units units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const WCHAR unit = WCHAR(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }

  char* utf8 = wcharStringToUTF8String(units.c_str());
  FUZZ_CHECK(utf8 != nullptr);
  const std::string bytes(utf8);
  FUZZ_CHECK(isWellFormedUtf8(bytes));
  FUZZ_CHECK(bytes.size() <= 3 * units.size());

  WCHAR* back = UTF8StringToWcharString(utf8);
  FUZZ_CHECK(back != nullptr);
  FUZZ_CHECK(Units(back) == withLoneSurrogatesReplaced(units));
  std::free(back);
  std::free(utf8);
  return 0;
}
