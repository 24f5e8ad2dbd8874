#pragma once
// The commands of the tool: each binds one export of one library and calls it.
#include <stdexcept>
#include <string>
#include <vector>

#include "Utf8Text.h"
#include "platform/Modules.h"

// A failure that the tool reports on standard error with exit status 1.
struct CommandFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A library loaded by file name for the length of one command.
class LoadedModule {
 public:
  explicit LoadedModule(const std::string& path);
  ~LoadedModule();
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  // Throws CommandFailure when the export is missing.
  template <typename FunctionPointer>
  FunctionPointer bind(const char* exportName) const {
    return reinterpret_cast<FunctionPointer>(reinterpret_cast<void*>(address(exportName)));
  }

 private:
  FARPROC address(const char* exportName) const;

  std::string path_;
  HMODULE module_;
};

enum class LibraryKind { Ormund, Gethwick };

struct HostCommand {
  const char* name;
  LibraryKind library;
  const char* usage;        // the arguments, for the help text
  const char* description;  // one line, for the help text
  size_t argumentCount;
  // Returns the exit status; arguments holds exactly argumentCount entries.
  int (*run)(const LoadedModule& library, const std::vector<WideText>& arguments);
};

const std::vector<HostCommand>& hostCommands();
const HostCommand* findHostCommand(const std::string& name);

// The file name of the library as it lies beside the tool.
const char* defaultLibraryFileName(LibraryKind library);
