#pragma once
// A library loaded by file name and its exports bound by name, as a host does it.
#include <stdexcept>
#include <string>

#include "platform/Modules.h"

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* fileName) : module_(os::LoadLibraryA(fileName)) {
    if (module_ == nullptr) throw std::runtime_error(std::string("cannot load ") + fileName);
  }
  ~LoadedLibrary() { os::FreeLibrary(module_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  template <typename Function>
  Function* bind(const char* name) const {
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(os::GetProcAddress(module_, name)));
  }

 private:
  HMODULE module_;
};
