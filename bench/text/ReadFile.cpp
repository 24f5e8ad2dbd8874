// read_file LIBRARY FILE [--count]: reads FILE through the library's
// readUTF8StringFromFile export, loaded by file name; with --count, prints the number
// of UTF-16 units it returned (outside the timed runs).
#include <cstdio>

#include "LoadedLibrary.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: read_file LIBRARY FILE [--count]\n");
    return 2;
  }
  LoadedLibrary library(argv[1]);
  auto* read = library.bind<const WCHAR*(const WCHAR*)>("readUTF8StringFromFile");
  if (read == nullptr) return 1;
  std::basic_string<WCHAR> path;
  for (const char* c = argv[2]; *c != 0; ++c) path.push_back(WCHAR(static_cast<unsigned char>(*c)));
  const WCHAR* text = read(path.c_str());
  if (argc == 3) return text[0] == 0 ? 1 : 0;
  size_t units = 0;
  while (text[units] != 0) ++units;
  std::printf("%zu\n", units);
  return 0;
}
