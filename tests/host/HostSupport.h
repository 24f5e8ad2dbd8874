#pragma once
// What host tests need of the system: programs they start and stop by process id,
// the environment, and an exit that flushes nothing.
#include <string>
#include <vector>

#include "platform/Text.h"

// The full path of the running test executable, and of a file beside it.
std::string thisExecutablePath();
std::string besideThisExecutable(const std::string& fileName);

class ChildProcess {
 public:
  // Standard output goes to outputPath when one is given.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& outputPath = std::string());
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  unsigned long id() const;
  // True when the program ended within the time, with its exit code.
  bool waitForExit(int milliseconds, int* exitCode = nullptr);
  void stop();

 private:
  struct Handle;
  Handle* handle_;
};

// Ends the calling process at once: no stream is flushed, no exit handler runs.
[[noreturn]] void exitWithoutFlushing(int code);

// Sets a variable of this process's environment; a null value removes it.
void setEnvironmentText(const WCHAR* name, const WCHAR* value);
