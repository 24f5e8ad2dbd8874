/*
 * Starts, watches and kills child processes for the tests, and provides the executable's path, an
 * immediate exit and environment changes, all on Win32 calls. The constructor keeps the process
 * handle open until the destructor, so the exit code can still be read after the child has ended.
 * The ended flag, set by waitForExit() or stop(), keeps a finished child from being terminated
 * again.
 */
#include "HostSupport.h"

#include <stdexcept>
#include <stdlib.h>
#include <windows.h>

struct ChildProcess::Handle {
  PROCESS_INFORMATION process = {};
  bool ended = false;
};

std::string thisExecutablePath() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A result equal to the buffer size means the path was cut off, so it counts as a failure too.
  if (length == 0 || length == sizeof path) throw std::runtime_error("cannot find the test executable");
  return std::string(path, length);
}

std::string besideThisExecutable(const std::string& fileName) {
  const std::string self = thisExecutablePath();
  return self.substr(0, self.find_last_of("\\/") + 1) + fileName;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputPath)
    : handle_(new Handle) {
  // Windows passes one command line, not an array. The quotes keep spaces inside an argument: tool
  // with the argument a b becomes "tool" "a b".
  std::string commandLine = "\"" + program + "\"";
  for (const std::string& argument : arguments) commandLine += " \"" + argument + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  HANDLE output = INVALID_HANDLE_VALUE;
  if (!outputPath.empty()) {
    // The child can write to the file only if the handle is marked inheritable and
    // CreateProcessA() is told to inherit handles, which happens only with an output path.
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // This flag replaces all three standard handles at once, so input and error must be filled in
    // as well.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  const BOOL started = CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, outputPath.empty() ? FALSE : TRUE,
                                      0, nullptr, nullptr, &startup, &handle_->process);
  // The child holds its own inherited copy, so the parent's is closed whether or not the start
  // succeeded.
  if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
  if (!started) {
    delete handle_;
    throw std::runtime_error("cannot start " + program);
  }
  CloseHandle(handle_->process.hThread);
}

ChildProcess::~ChildProcess() {
  stop();
  CloseHandle(handle_->process.hProcess);
  delete handle_;
}

unsigned long ChildProcess::id() const { return handle_->process.dwProcessId; }

bool ChildProcess::waitForExit(int milliseconds, int* exitCode) {
  if (!handle_->ended) {
    if (WaitForSingleObject(handle_->process.hProcess, DWORD(milliseconds)) != WAIT_OBJECT_0) return false;
    handle_->ended = true;
  }
  // Reached on later calls too, so the exit code can be asked for again after the child has ended.
  DWORD code = 0;
  if (exitCode != nullptr && GetExitCodeProcess(handle_->process.hProcess, &code)) *exitCode = int(code);
  return true;
}

void ChildProcess::stop() {
  if (handle_->ended) return;
  TerminateProcess(handle_->process.hProcess, 1);
  // TerminateProcess() only starts the termination, so stop() waits up to 10 seconds for the
  // process to be gone.
  WaitForSingleObject(handle_->process.hProcess, 10000);
  handle_->ended = true;
}

void exitWithoutFlushing(int code) {
  TerminateProcess(GetCurrentProcess(), UINT(code));
  // Keeps the function from returning to its caller while the termination takes effect.
  for (;;) Sleep(1000);
}

// An empty value removes the variable in the Windows runtime, so null and empty text both delete
// it.
void setEnvironmentText(const WCHAR* name, const WCHAR* value) { _wputenv_s(name, value == nullptr ? L"" : value); }
