// The file exports on paths they cannot open: directories, missing parents, read-only
// files and files removed between calls. Nothing is written, the reader and sha1
// give empty text, earlier results stay valid, and an existing file keeps its content.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GethwickExports.h"
#include "LoadedLibrary.h"
#include "ScratchDirectory.h"
#include "WideText.h"

namespace {

// A file that cannot be opened also gives empty text, so tests that expect content use this and
// tests for absence ask exists().
std::string contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class FileFailures : public testing::Test {
 protected:
  // Every writer with every kind of text, on one path.
  void writeEverything(const WideString& path) const {
    gethwick_.writeUTF8StringToFile(path.c_str(), WIDE_TEXT("new"));
    gethwick_.writeUTF8StringToFile(path.c_str(), WIDE_TEXT(""));
    gethwick_.appendUTF8StringToFile(path.c_str(), WIDE_TEXT("more"));
    gethwick_.appendHexToFile(path.c_str(), "4a0b");
  }

  // The order of these three members matters: the scratch directory is made first and removed
  // last, and the exports are bound from the library, which must be loaded before them and
  // unloaded after them.
  ScratchDirectory scratch_;
  LoadedLibrary library_{GETHWICK_FILE_NAME};
  GethwickExports gethwick_{library_};
};

TEST_F(FileFailures, ADirectoryIsNeitherWrittenNorRead) {
  std::filesystem::create_directory("folder");
  std::ofstream("folder/inside.txt") << "kept";
  // The writers' results are not looked at, so only the state of the disk afterwards shows whether
  // they left the folder alone.
  writeEverything(WIDE_TEXT("folder"));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_EQ(contentOf("folder/inside.txt"), "kept");
  EXPECT_EQ(WideString(gethwick_.readUTF8StringFromFile(WIDE_TEXT("folder"))), WideString());
  // A failed digest is an empty string, not null, so callers can read it without a check.
  EXPECT_STREQ(gethwick_.sha1(WIDE_TEXT("folder")), "");
  EXPECT_EQ(gethwick_.createDirectory(WIDE_TEXT("folder")), EEXIST);
}

TEST_F(FileFailures, AMissingParentCreatesNothing) {
  // Two depths are tried, so creating just one missing level would be noticed as well.
  for (const auto* path : {WIDE_TEXT("absent/file.txt"), WIDE_TEXT("absent/deeper/file.txt")}) {
    writeEverything(path);
    EXPECT_EQ(WideString(gethwick_.readUTF8StringFromFile(path)), WideString());
    EXPECT_STREQ(gethwick_.sha1(path), "");
  }
  EXPECT_EQ(gethwick_.createDirectory(WIDE_TEXT("absent/child")), ENOENT);
  // Checked after all calls, so it covers the writers, the readers and createDirectory() together.
  EXPECT_FALSE(std::filesystem::exists("absent"));
}

TEST_F(FileFailures, APathThroughAFileCreatesNothingAndKeepsTheFile) {
  std::ofstream("plain.txt") << "plain";
  writeEverything(WIDE_TEXT("plain.txt/child.txt"));
  EXPECT_EQ(WideString(gethwick_.readUTF8StringFromFile(WIDE_TEXT("plain.txt/child.txt"))), WideString());
  // Only failure is required here, with no particular error code, unlike the two cases above.
  EXPECT_NE(gethwick_.createDirectory(WIDE_TEXT("plain.txt/child")), 0);
  EXPECT_EQ(contentOf("plain.txt"), "plain");
}

// Permission bits do not stop root, so as root the writers run in a child process
// that has given up root first.
TEST_F(FileFailures, AReadOnlyFileKeepsItsContent) {
  std::ofstream("locked.txt") << "locked content";
  // Replaces the permission bits, leaving read access for everyone and write access for nobody.
  std::filesystem::permissions("locked.txt", std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
  if (geteuid() != 0) {
    writeEverything(WIDE_TEXT("locked.txt"));
  } else {
    // Giving up root cannot be undone in a process, so it happens in a child, and the test process
    // stays able to clean up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group has to change first, because after setuid() the process no longer has the right
      // to do so. Exit code 2 tells this failure apart from a finished run.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      writeEverything(WIDE_TEXT("locked.txt"));
      // Leaves without running destructors, so the child does not remove the scratch directory
      // that the parent still needs.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the child could not give up root";
  }
  EXPECT_EQ(contentOf("locked.txt"), "locked content");
  // The file must still be readable, which shows that the failed writes did not lock or truncate
  // it.
  EXPECT_EQ(WideString(gethwick_.readUTF8StringFromFile(WIDE_TEXT("locked.txt"))), wide(u"locked content"));
}

TEST_F(FileFailures, AFileRemovedBetweenCalls) {
  gethwick_.writeUTF8StringToFile(WIDE_TEXT("brief.txt"), WIDE_TEXT("first"));
  // Keeps the returned pointer rather than a copy, so the check after the removal reads the
  // library's own memory.
  const WCHAR* earlier = gethwick_.readUTF8StringFromFile(WIDE_TEXT("brief.txt"));
  // The digest is held twice, as a copy and as the library's pointer, so that the two can be
  // compared after a failing call.
  const std::string digest = gethwick_.sha1(WIDE_TEXT("brief.txt"));
  const char* digestBuffer = gethwick_.sha1(WIDE_TEXT("brief.txt"));
  ASSERT_EQ(digest.size(), 40u);
  std::filesystem::remove("brief.txt");

  EXPECT_EQ(WideString(gethwick_.readUTF8StringFromFile(WIDE_TEXT("brief.txt"))), WideString());
  EXPECT_EQ(WideString(earlier), wide(u"first")) << "the earlier result stays valid";
  EXPECT_STREQ(gethwick_.sha1(WIDE_TEXT("brief.txt")), "");
  // The failing sha1() call just before must return its empty text from elsewhere, not by clearing
  // the buffer handed out earlier.
  EXPECT_EQ(std::string(digestBuffer), digest) << "the earlier digest stays";

  // Appending creates the file again, and its content is the new text alone.
  gethwick_.appendUTF8StringToFile(WIDE_TEXT("brief.txt"), WIDE_TEXT("again"));
  EXPECT_EQ(contentOf("brief.txt"), "again");
  std::filesystem::remove("brief.txt");
  // The two hex digits stand for a single byte, 0x41, which is the letter A.
  gethwick_.appendHexToFile(WIDE_TEXT("brief.txt"), "41");
  EXPECT_EQ(contentOf("brief.txt"), "A");
}

}  // namespace
