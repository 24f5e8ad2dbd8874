// Loads libOrmund by file name, runs one discovery in the current directory and
// prints the document as UTF-8 on one line.
#include <cstdio>
#include <cstdlib>

#include "LoadedLibrary.h"
#include "WideString.h"

int main() {
  try {
    LoadedLibrary library(ORMUND_FILE_NAME);
    auto* discover = library.bind<WCHAR*()>("discover");
    if (discover == nullptr) {
      std::fprintf(stderr, "no export discover\n");
      return 1;
    }
    WCHAR* document = discover();
    char* text = wcharStringToUTF8String(document);
    std::printf("%s\n", text);
    std::free(text);
    std::free(document);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
