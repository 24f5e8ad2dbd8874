/*
 * Calls the Gethwick library's exports through a GethwickExports object and checks the results
 * against what the environment, the file system and the process list show. Where a test needs
 * another process it starts a small helper program: one prints through the library into a
 * redirected file, the other idles so that it can be counted. Two parameterised suites cover error
 * numbers and buffered output, with one table row to a test. Some tests keep a returned pointer
 * and read it after a further call, so they also fix how long returned text must stay readable.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "GethwickExports.h"
#include "HostSupport.h"
#include "ScratchDirectory.h"

namespace {

class GethwickSystem : public ::testing::Test {
 protected:
  GethwickExports gethwick;
  ScratchDirectory scratch;
};

TEST_F(GethwickSystem, AnUnsetVariableIsNull) {
  const WideString name = wide(u"GETHWICK_TEST_NEVER_SET");
  // Removing the variable first keeps a value inherited from the calling shell from deciding the
  // result.
  setEnvironmentText(name.c_str(), nullptr);
  EXPECT_EQ(gethwick.getEnvironmentVariable(name.c_str()), nullptr);
}

TEST_F(GethwickSystem, ASetVariableGivesItsValueWhileItIsUnchanged) {
  const WideString name = wide(u"GETHWICK_TEST_VALUE");
  // One character lies outside ASCII and one outside the Basic Multilingual Plane, which takes two
  // UTF-16 units, so a conversion that loses either fails the comparison.
  const WideString value = wide(u"caf\u00e9 \U0001F600");
  setEnvironmentText(name.c_str(), value.c_str());
  const WCHAR* first = gethwick.getEnvironmentVariable(name.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(WideString(first), value) << describeUnits(first);
  const WCHAR* second = gethwick.getEnvironmentVariable(name.c_str());
  ASSERT_NE(second, nullptr);
  // The first pointer is read again after the second call: looking up an unchanged value must not
  // disturb text already handed out.
  EXPECT_EQ(WideString(first), value);

  setEnvironmentText(name.c_str(), wide(u"other").c_str());
  // From here only the new pointer is read; nothing is expected of the older ones once the value
  // has changed.
  const WCHAR* changed = gethwick.getEnvironmentVariable(name.c_str());
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(WideString(changed), wide(u"other"));
  setEnvironmentText(name.c_str(), nullptr);
  EXPECT_EQ(gethwick.getEnvironmentVariable(name.c_str()), nullptr);
}

TEST_F(GethwickSystem, VariablesCanBeReadFromSeveralThreadsAtOnce) {
  const WideString name = wide(u"GETHWICK_TEST_SHARED");
  setEnvironmentText(name.c_str(), wide(u"shared value").c_str());
  std::vector<std::thread> readers;
  // Each thread counts in its own element, so the counters need no lock, and they are read only
  // after the joins.
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while earlier threads run; the
    // objects captured by reference outlive the threads, which are joined below.
    readers.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const WCHAR* value = gethwick.getEnvironmentVariable(name.c_str());
        if (value == nullptr || WideString(value) != wide(u"shared value")) ++mismatches[t];
      }
    });
  }
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

struct DirectoryCase {
  const char* name;
  const char* path;
  // Zero for success, otherwise the errno value that the call must return.
  int expected;
};

void PrintTo(const DirectoryCase& c, std::ostream* out) { *out << c.name; }

class DirectoryCreation : public ::testing::TestWithParam<DirectoryCase> {
 protected:
  GethwickExports gethwick;
  ScratchDirectory scratch;
};

TEST_P(DirectoryCreation, ReportsTheRuntimeErrorNumber) {
  // Relative names are used both here and through scratch, so the test needs the scratch directory
  // to be the current one.
  std::filesystem::create_directory("existing");
  scratch.write("file", "content");
  const DirectoryCase& c = GetParam();
  // For "file/new" the table wants 2, although a plain POSIX mkdir reports ENOTDIR when the parent
  // is a file; the library has to give the same number on both platforms.
  EXPECT_EQ(gethwick.createDirectory(widePath(c.path).c_str()), c.expected);
  if (c.expected == 0) {
    EXPECT_TRUE(std::filesystem::is_directory(c.path));
  }
  // A refused call must leave existing entries alone, and a missing parent must not be created on
  // the way: "missing/new" gives 2 and "missing" still does not exist.
  EXPECT_TRUE(std::filesystem::is_directory("existing"));
  EXPECT_EQ(fileBytes("file"), "content");
  EXPECT_FALSE(std::filesystem::exists("missing"));
}

// The C runtime's numbers: EEXIST is 17 and ENOENT is 2 on both targets.
INSTANTIATE_TEST_SUITE_P(Gethwick, DirectoryCreation,
                         ::testing::Values(DirectoryCase{"New", "new", 0},
                                           DirectoryCase{"InsideAnExistingOne", "existing/new", 0},
                                           DirectoryCase{"ExistingDirectory", "existing", 17},
                                           DirectoryCase{"ExistingFile", "file", 17},
                                           DirectoryCase{"MissingParent", "missing/new", 2},
                                           DirectoryCase{"ParentIsAFile", "file/new", 2}),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

struct ConsoleCase {
  const char* name;
  const char* text;
  // Third argument of the helper program: exactly "unload" frees the library before the exit,
  // other text leaves it loaded.
  const char* unloading;
  bool written;
};

void PrintTo(const ConsoleCase& c, std::ostream* out) { *out << c.name; }

class ConsoleOutput : public ::testing::TestWithParam<ConsoleCase> {
 protected:
  ScratchDirectory scratch;
};

// The host's standard output is a file, so putString's line stays in the buffer until
// the library flushes it at unload; the host then ends without flushing anything.
TEST_P(ConsoleOutput, ReachesARedirectedOutputWhenTheLibraryIsUnloaded) {
  const ConsoleCase& c = GetParam();
  const std::string output = (scratch.path() / "output.txt").string();
  int exitCode = -1;
  {
    ChildProcess host(besideThisExecutable(PUT_STRING_HOST_FILE_NAME), {GETHWICK_FILE_NAME, c.text, c.unloading},
                      output);
    ASSERT_TRUE(host.waitForExit(60000, &exitCode));
  }
  // The helper ends with 2 for a wrong argument count, 3 when the library does not load, and 4
  // when putString is absent or returns a negative value.
  ASSERT_EQ(exitCode, 0);
  std::string written = fileBytes(output);
  // The line end comes off from the back, so the line feed must go before the carriage return.
  if (!written.empty() && written.back() == '\n') written.pop_back();
  if (!written.empty() && written.back() == '\r') written.pop_back();  // text mode on Windows
  if (c.written) {
    EXPECT_EQ(written, c.text);
    // With the empty text the comparison above would also pass on an empty file; this check proves
    // that a line end was written.
    EXPECT_FALSE(fileBytes(output).empty());
  } else {
    EXPECT_EQ(fileBytes(output), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Gethwick, ConsoleOutput,
                         ::testing::Values(ConsoleCase{"LineFlushedAtUnload", "text from putString", "unload", true},
                                           ConsoleCase{"EmptyLineIsALineEnd", "", "unload", true},
                                           ConsoleCase{"StillBufferedWhileLoaded", "text from putString", "keep", false}),
                         [](const ::testing::TestParamInfo<ConsoleCase>& info) { return std::string(info.param.name); });

std::string ownExecutableName() {
  const std::string self = thisExecutablePath();
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is
  // returned.
  return self.substr(self.find_last_of("\\/") + 1);
}

// Polls until the count is as expected or the time is up, and gives the last count.
int countSettlingAt(GethwickExports& gethwick, const std::string& name, int expected) {
  int count = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    count = gethwick.getNumProcessOccurrences(name.c_str());
    if (count == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // After a timeout the caller's expectation fails with the last count seen, not with a bare
  // timeout.
  return count;
}

std::string upperCase(std::string text) {
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The name without its extension, or with one it does not have.
std::string otherExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name + ".exe" : name.substr(0, dot);
}

TEST_F(GethwickSystem, CountsTheRunningCopiesOfAnExecutableByItsExactName) {
  const std::string name = IDLE_PROCESS_FILE_NAME;
  // Linux keeps only 15 characters of a process's short name, so a longer name catches a count
  // that relies on it.
  ASSERT_GT(name.size(), 15u);
  EXPECT_EQ(gethwick.getNumProcessOccurrences(name.c_str()), 0);
  {
    ChildProcess first(besideThisExecutable(name), {});
    ChildProcess second(besideThisExecutable(name), {});
    EXPECT_EQ(countSettlingAt(gethwick, name, 2), 2);
    // While two copies run, another letter case, a changed extension, a leading directory and a
    // missing first letter must each count 0: the whole file name has to match.
    for (const std::string& other : {upperCase(name), otherExtension(name), "bin\\" + name, name.substr(1)})
      EXPECT_EQ(gethwick.getNumProcessOccurrences(other.c_str()), 0) << other;
    first.stop();
    EXPECT_EQ(countSettlingAt(gethwick, name, 1), 1);
  }
  EXPECT_EQ(countSettlingAt(gethwick, name, 0), 0);
}

TEST_F(GethwickSystem, CountsTheCallingProcess) {
  EXPECT_GE(gethwick.getNumProcessOccurrences(ownExecutableName().c_str()), 1);
  EXPECT_EQ(gethwick.getNumProcessOccurrences("no-such-executable-name.exe"), 0);
  // A process that is starting may briefly have no name yet (Wine shows one).
  EXPECT_EQ(countSettlingAt(gethwick, "", 0), 0);
}

// The test session's X server has one screen of 1920 by 1080.
TEST_F(GethwickSystem, ListsTheMonitorOfTheTestDisplay) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || display[0] == 0) GTEST_SKIP() << "no DISPLAY: run under scripts/test-session.sh";
  const char* first = gethwick.getDisplayBoundsList();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "0,0,1920,1080");
  // This compares addresses, not text: a repeated call must return the same buffer, still with the
  // right content.
  EXPECT_EQ(gethwick.getDisplayBoundsList(), first);
  EXPECT_STREQ(first, "0,0,1920,1080");
}

TEST_F(GethwickSystem, ExportsNothingElseByTheInternalNames) {
  for (const char* name : {"SHA1Init", "SHA1Update", "SHA1Final", "SHA1Transform", "monitorEnumCallback", "wcharString",
                           "returnBuffer", "displayBoundsListString", "UTF8StringToWcharString",
                           "wcharStringToUTF8String", "DllMain"})
    EXPECT_EQ(gethwick.library.bind<void()>(name), nullptr) << name;
}

TEST_F(GethwickSystem, NullArgumentsAreHarmless) {
  gethwick.writeUTF8StringToFile(nullptr, wide(u"text").c_str());
  gethwick.writeUTF8StringToFile(widePath("file").c_str(), nullptr);
  gethwick.appendUTF8StringToFile(nullptr, nullptr);
  gethwick.appendHexToFile(nullptr, "4a");
  gethwick.appendHexToFile(widePath("file").c_str(), nullptr);
  // The calls above that name this file pass null content, and they must not even create it.
  EXPECT_FALSE(std::filesystem::exists("file"));
  const WCHAR* text = gethwick.readUTF8StringFromFile(nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[0], 0);
  EXPECT_STREQ(gethwick.sha1(nullptr), "");
  EXPECT_EQ(gethwick.createDirectory(nullptr), 22);  // EINVAL
  EXPECT_EQ(gethwick.getEnvironmentVariable(nullptr), nullptr);
  EXPECT_EQ(gethwick.putString(nullptr), -1);
  EXPECT_EQ(gethwick.getNumProcessOccurrences(nullptr), 0);
}

}  // namespace
