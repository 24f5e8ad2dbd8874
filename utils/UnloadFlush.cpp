// Console text still buffered goes out when the library is unloaded.
#include <cstdio>

namespace {
struct FlushAtUnload {
  ~FlushAtUnload() { std::fflush(nullptr); }
} flushAtUnload;
}  // namespace
