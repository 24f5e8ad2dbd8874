// sha1_file LIBRARY FILE: the digest from the library's sha1 export, loaded by file name.
// sha1_file --buffer BYTES FILE: the digest with reads of BYTES, straight over the
// digest module, to see what the read size costs.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "LoadedLibrary.h"
#include "Sha1.h"
#include "WideString.h"

namespace {

int digestWithReadsOf(size_t bytes, const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 1;
  std::vector<unsigned char> chunk(bytes);
  SHA1Context context;
  SHA1Init(&context);
  size_t delivered;
  while ((delivered = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
    SHA1Update(&context, chunk.data(), uint32_t(delivered));
  }
  std::fclose(file);
  unsigned char digest[20];
  SHA1Final(digest, &context);
  for (unsigned char byte : digest) std::printf("%02x", byte);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "--buffer") == 0)) {
    std::fprintf(stderr, "usage: sha1_file LIBRARY FILE | sha1_file --buffer BYTES FILE\n");
    return 2;
  }
  if (argc == 4) return digestWithReadsOf(size_t(std::atol(argv[2])), argv[3]);
  LoadedLibrary library(argv[1]);
  auto* sha1 = library.bind<const char*(const WCHAR*)>("sha1");
  if (sha1 == nullptr) return 1;
  WCHAR* path = UTF8StringToWcharString(argv[2]);
  const char* digest = sha1(path);
  std::free(path);
  std::printf("%s\n", digest);
  return digest[0] == 0 ? 1 : 0;
}
