// A host that writes one line through putString and then, with "unload", unloads the
// library before it ends without flushing anything itself.
#include <cstring>

#include "HostSupport.h"
#include "platform/Modules.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  HMODULE library = os::LoadLibraryA(argv[1]);
  if (library == nullptr) return 3;
  using PutString = int(const char*);
  auto* putString = reinterpret_cast<PutString*>(reinterpret_cast<void*>(os::GetProcAddress(library, "putString")));
  if (putString == nullptr || putString(argv[2]) < 0) return 4;
  if (std::strcmp(argv[3], "unload") == 0) os::FreeLibrary(library);
  exitWithoutFlushing(0);
}
