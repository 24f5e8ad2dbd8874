/*
 * Starts, watches and kills child processes for the tests, and provides the executable's path, an
 * exit that skips cleanup and environment changes, all on POSIX calls. The constructor spawns the
 * child and stores its process id in the handle. Both waitForExit() and stop() reap it with
 * waitpid() and then set the shared ended flag. Once that flag is set, neither touches the process
 * id again, because the system may reuse the id of a reaped child.
 */
#include "HostSupport.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "WideString.h"

extern char** environ;

namespace {
// Takes ownership of a malloc'ed block: the text is copied before the block is freed, and null
// gives an empty string.
std::string adoptUtf8(char* block) {
  std::string out = block == nullptr ? std::string() : std::string(block);
  std::free(block);
  return out;
}
}  // namespace

struct ChildProcess::Handle {
  pid_t id = -1;
  bool ended = false;
};

std::string thisExecutablePath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) throw std::runtime_error("cannot find the test executable");
  // readlink() writes no terminating zero, so the string is built from the returned length.
  return std::string(path, size_t(length));
}

std::string besideThisExecutable(const std::string& fileName) {
  const std::string self = thisExecutablePath();
  // Without a slash rfind() gives npos, and npos + 1 wraps to 0, which leaves just fileName.
  return self.substr(0, self.rfind('/') + 1) + fileName;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputPath)
    : handle_(new Handle) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // The argument array must end with a null pointer. Its other entries point into program and
  // arguments, which outlive the spawn call.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputPath.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int result = posix_spawn(&handle_->id, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) {
    // A throwing constructor never reaches the destructor, so the handle is freed here.
    delete handle_;
    throw std::runtime_error("cannot start " + program);
  }
}

ChildProcess::~ChildProcess() {
  stop();
  delete handle_;
}

unsigned long ChildProcess::id() const { return static_cast<unsigned long>(handle_->id); }

bool ChildProcess::waitForExit(int milliseconds, int* exitCode) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!handle_->ended) {
    int status = 0;
    // With WNOHANG the call returns 0 while the child still runs, so only an equal id means it has
    // ended and been reaped.
    if (waitpid(handle_->id, &status, WNOHANG) == handle_->id) {
      handle_->ended = true;
      // A child killed by a signal has no exit code and is reported as -1.
      if (exitCode != nullptr) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void ChildProcess::stop() {
  if (handle_->ended) return;
  kill(handle_->id, SIGKILL);
  // SIGKILL cannot be caught, so this blocking wait ends soon, and it keeps the child from staying
  // behind as a zombie.
  waitpid(handle_->id, nullptr, 0);
  handle_->ended = true;
}

void exitWithoutFlushing(int code) { _exit(code); }

void setEnvironmentText(const WCHAR* name, const WCHAR* value) {
  const std::string key = adoptUtf8(wcharStringToUTF8String(name));
  if (value == nullptr)
    unsetenv(key.c_str());
  else
    setenv(key.c_str(), adoptUtf8(wcharStringToUTF8String(value)).c_str(), 1);
}
