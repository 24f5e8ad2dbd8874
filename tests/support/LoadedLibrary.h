#pragma once
// A library loaded by file name and its exports bound by name, as a host does it.
#include <stdexcept>
#include <string>

#include "platform/Modules.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* fileName) : module_(os::LoadLibraryA(fileName)) {
    if (module_ == nullptr) throw std::runtime_error(std::string("cannot load ") + fileName);
  }
  ~LoadedLibrary() {
#if defined(__SANITIZE_ADDRESS__)
    // Blocks a library keeps on purpose are reachable only while it is loaded: look
    // for leaks now (this also replaces the check at exit).
    __lsan_do_leak_check();
#endif
    os::FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  template <typename Function>
  Function* bind(const char* name) const {
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(os::GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};
