/*
 * Maps the Windows library calls onto dlopen, dlsym and dlclose, with one built-in module that has
 * no file. The address of a private variable serves as that module's handle, and each call
 * compares against it before handing a handle to the loader. Its functions come from a fixed table
 * instead of dlsym.
 */
#include "platform/Modules.h"

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "platform/Processes.h"

namespace {

// Stands for the module that every Windows process has loaded.
char kernelModule;

// A function missing from the table below cannot be found by name, so a new one needs a row there.
struct KernelFunction {
  const char* name;
  FARPROC address;
};

const KernelFunction kernelFunctions[] = {
    {"CreateToolhelp32Snapshot", reinterpret_cast<FARPROC>(&os::CreateToolhelp32Snapshot)},
    {"Process32First", reinterpret_cast<FARPROC>(&os::Process32First)},
    {"Process32Next", reinterpret_cast<FARPROC>(&os::Process32Next)},
    {"CloseHandle", reinterpret_cast<FARPROC>(&os::CloseHandle)},
};

bool isKernelName(const char* name) { return strcasecmp(name, "kernel32.dll") == 0 || strcasecmp(name, "kernel32") == 0; }

std::string executableDirectory() {
  char path[4096];
  // readlink writes no terminator; one byte is held back for the zero added below.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  path[length] = 0;
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? std::string(".") : std::string(path, size_t(slash - path));
}

}  // namespace

namespace os {

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr) return nullptr;
  if (isKernelName(fileName)) return &kernelModule;
  if (std::strchr(fileName, '/') == nullptr) {
    // If the copy beside the executable does not load, the plain name goes to the system's own
    // search.
    const std::string beside = executableDirectory() + "/" + fileName;
    if (void* module = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
  }
  return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

BOOL FreeLibrary(HMODULE module) {
  if (module == nullptr) return FALSE;
  // The built-in module is not counted, so freeing it succeeds any number of times and changes
  // nothing.
  if (module == &kernelModule) return TRUE;
  return dlclose(module) == 0 ? TRUE : FALSE;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName != nullptr && isKernelName(moduleName)) return &kernelModule;
  return nullptr;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (module == nullptr || name == nullptr) return nullptr;
  if (module == &kernelModule) {
    for (const KernelFunction& function : kernelFunctions) {
      if (std::strcmp(function.name, name) == 0) return function.address;
    }
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

}  // namespace os
