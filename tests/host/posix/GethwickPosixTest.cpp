/*
 * Checks the library's behaviour on POSIX systems with real system objects: X servers started for
 * a test, pipes, /proc files and a deleted executable. VirtualDisplay starts Xvfb, learns its
 * display number through a pipe and stops it on destruction; a test then puts that name in DISPLAY
 * before it asks for the monitor list. The remaining tests give the library files that cannot be
 * read or sized, and check that text returned earlier survives the failed call.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GethwickExports.h"
#include "HostSupport.h"
#include "ScratchDirectory.h"

extern char** environ;

namespace {

// An X server of the test's own, with a known screen layout, stopped by its pid.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::vector<std::string>& layout) {
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(channel[1]), "-nolisten", "tcp"};
    arguments.insert(arguments.end(), layout.begin(), layout.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, so that vector must not change between here
    // and the spawn.
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps the write end, whose number it was given, and drops the read end, which only
    // the parent uses.
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int started = posix_spawnp(&id_, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its copy of the write end, or the read below would see no end of file
    // if Xvfb exits early.
    close(channel[1]);
    if (started != 0) {
      close(channel[0]);
      throw std::runtime_error("cannot start Xvfb");
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    // The 20 seconds apply to each byte, not to the whole number. The loop also ends at a line
    // end, at end of file or on an error.
    pollfd ready = {channel[0], POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, 20000) == 1 && read(channel[0], &c, 1) == 1 && c != '\n') number += c;
    close(channel[0]);
    if (number.empty()) {
      // The destructor does not run when a constructor throws, so the child has to be stopped
      // here.
      stop();
      throw std::runtime_error("Xvfb gave no display");
    }
    name_ = ":" + number;
  }
  ~VirtualDisplay() { stop(); }

  const std::string& name() const { return name_; }

 private:
  void stop() {
    // The guard matters because kill treats 0 and -1 as whole groups of processes; resetting the
    // id makes a second call do nothing.
    if (id_ <= 0) return;
    kill(id_, SIGTERM);
    // Waiting reaps the child, which would otherwise remain as a zombie.
    waitpid(id_, nullptr, 0);
    id_ = -1;
  }

  pid_t id_ = -1;
  std::string name_;
};

struct MonitorLayout {
  const char* name;
  std::vector<std::string> xvfbScreens;
  const char* expected;
};

void PrintTo(const MonitorLayout& c, std::ostream* out) { *out << c.name; }

class MonitorListing : public ::testing::TestWithParam<MonitorLayout> {
 protected:
  GethwickExports gethwick;
};

TEST_P(MonitorListing, GivesTheRectanglesOfTheXServerInDisplay) {
  // The server must outlive the query below, so it is a local of the test.
  VirtualDisplay display(GetParam().xvfbScreens);
  setenv("DISPLAY", display.name().c_str(), 1);
  const char* list = gethwick.getDisplayBoundsList();
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Gethwick, MonitorListing,
    ::testing::Values(MonitorLayout{"OneScreen", {"-screen", "0", "1920x1080x24"}, "0,0,1920,1080"},
                      MonitorLayout{"SmallScreen", {"-screen", "0", "800x600x24"}, "0,0,800,600"},
                      MonitorLayout{"WideScreen", {"-screen", "0", "5120x1440x24"}, "0,0,5120,1440"}),
    [](const ::testing::TestParamInfo<MonitorLayout>& info) { return std::string(info.param.name); });

class GethwickPosix : public ::testing::Test {
 protected:
  GethwickExports gethwick;
  ScratchDirectory scratch;
};

TEST_F(GethwickPosix, AShorterListRewritesTheSameBuffer) {
  VirtualDisplay large({"-screen", "0", "1920x1080x24"});
  VirtualDisplay small({"-screen", "0", "800x600x24"});
  setenv("DISPLAY", large.name().c_str(), 1);
  const char* first = gethwick.getDisplayBoundsList();
  EXPECT_STREQ(first, "0,0,1920,1080");
  setenv("DISPLAY", small.name().c_str(), 1);
  // The same address must come back, now holding 11 characters instead of 13, so the old pointer
  // shows the new text without a leftover tail.
  EXPECT_EQ(gethwick.getDisplayBoundsList(), first);
  EXPECT_STREQ(first, "0,0,800,600");
}

TEST_F(GethwickPosix, NoDisplayGivesTheEmptyList) {
  unsetenv("DISPLAY");
  const char* list = gethwick.getDisplayBoundsList();
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list, "");
  setenv("DISPLAY", ":4999", 1);  // nothing listens there
  EXPECT_STREQ(gethwick.getDisplayBoundsList(), "");
}

// Reading this file fails at its first byte: no digest of a part passes for the whole.
TEST_F(GethwickPosix, AReadThatFailsGivesNoDigest) {
  scratch.write("file", "abc");
  const char* digest = gethwick.sha1(widePath("file").c_str());
  // Address 0 is not mapped, so the first read fails although the file opens. The digest obtained
  // before must still be readable afterwards.
  EXPECT_STREQ(gethwick.sha1(widePath("/proc/self/mem").c_str()), "");
  EXPECT_STREQ(digest, "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(GethwickPosix, AFileThatCannotBeSizedReadsAsEmptyText) {
  scratch.write("file", "kept");
  const WCHAR* kept = gethwick.readUTF8StringFromFile(widePath("file").c_str());
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  // Data is waiting, but a pipe has no size. The write end stays open during the call, so reading
  // on to end of file would block.
  ASSERT_EQ(write(channel[1], "piped", 5), 5);
  const std::string pipePath = "/proc/self/fd/" + std::to_string(channel[0]);
  const WCHAR* piped = gethwick.readUTF8StringFromFile(widePath(pipePath).c_str());
  close(channel[0]);
  close(channel[1]);
  ASSERT_NE(piped, nullptr);
  EXPECT_EQ(piped[0], 0);
  EXPECT_EQ(WideString(kept), wide(u"kept"));
}

// /proc names a deleted executable "name (deleted)"; a process list gives its name.
TEST_F(GethwickPosix, CountsAProcessWhoseExecutableWasDeleted) {
  // With 26 characters the name exceeds the 15 that Linux keeps as a process's short name, which
  // would be "gethwick-delete".
  const std::string name = "gethwick-deleted-idle-copy";
  const std::filesystem::path copy = scratch.path() / name;
  std::filesystem::copy_file(besideThisExecutable(IDLE_PROCESS_FILE_NAME), copy);
  ChildProcess idle(copy.string(), {});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The child may not have started its program yet, so the count is polled for up to 30 seconds
  // before the file is removed.
  while (gethwick.getNumProcessOccurrences(name.c_str()) != 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(gethwick.getNumProcessOccurrences(name.c_str()), 1);
  std::filesystem::remove(copy);
  EXPECT_EQ(gethwick.getNumProcessOccurrences(name.c_str()), 1);
}

}  // namespace
