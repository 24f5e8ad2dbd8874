/*
 * Holds the table of tool commands and the functions behind them. findHostCommand picks a row by
 * name; the row's function gets a loaded library and the arguments, binds an export by name and
 * turns its result into output or a CommandFailure. These functions index their arguments without
 * a check, so the caller must first compare the number given with the row's argumentCount.
 * LoadedModule throws when the library or an export is missing, and unloads the library when it
 * goes out of scope.
 */
#include "HostCommands.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Gethwick.h"
#include "Ormund.h"
#include "ServicesSummary.h"
#include "TimeoutSetting.h"
#include "WaitingLine.h"

// When this throws, the destructor does not run, so FreeLibrary is not called with a null handle.
LoadedModule::LoadedModule(const std::string& path) : path_(path), module_(os::LoadLibraryA(path.c_str())) {
  if (module_ == nullptr) throw CommandFailure("cannot load " + path);
}

LoadedModule::~LoadedModule() {
  // Buffered output goes out while the library is still loaded.
  std::fflush(stdout);
  os::FreeLibrary(module_);
}

FARPROC LoadedModule::address(const char* exportName) const {
  const FARPROC found = os::GetProcAddress(module_, exportName);
  if (found == nullptr) throw CommandFailure(path_ + " has no export " + exportName);
  return found;
}

namespace {

void printOut(const std::string& text) {
  // Writing by size passes zero bytes through and does not read percent signs as a format. The
  // flush keeps the text ahead of anything written to standard error later.
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// Runs the export under a countdown, then prints the raw document, a blank line and the summary. A
// document that reports an error is printed in the same way and shows in the exit status as 1.
int runDiscover(const LoadedModule& library, const std::vector<WideText>&) {
  // Binding comes first, so a missing export fails before a countdown appears.
  const auto discover = library.bind<OrmundDiscoverFunction>("discover");
  const int32_t timeout = readTimeoutSetting("discovery.cfg");
  // The returned document is a malloc block that belongs to the caller. The deleter frees it also
  // when a later step throws.
  std::unique_ptr<OrmundWideChar, decltype(&std::free)> result(nullptr, &std::free);
  {
    // The inner scope ends the countdown before anything is printed: the destructor joins the
    // drawing thread and closes its line. A negative timeout is shown as 0.
    WaitingLine waiting{std::chrono::milliseconds(timeout > 0 ? timeout : 0)};
    result.reset(discover());
  }
  if (result == nullptr) throw CommandFailure("discover returned no document");
  const std::string document = toUtf8(result.get());
  const ServicesReport report = readServicesDocument(document);
  printOut(document + "\n\n" + formatSummary(report));
  // The note goes to standard error, so standard output holds just the document and the summary.
  if (!report.complete) std::fprintf(stderr, "note: the services document is cut short\n");
  return report.isError ? 1 : 0;
}

int runSha1(const LoadedModule& library, const std::vector<WideText>& arguments) {
  // Null and an empty text both count as an unreadable file. Unlike the document of discover, the
  // text is not freed here.
  const char* digest = library.bind<GethwickSha1Function>("sha1")(arguments[0].c_str());
  if (digest == nullptr || digest[0] == 0) throw CommandFailure("cannot read " + toUtf8(arguments[0]));
  printOut(std::string(digest) + "\n");
  return 0;
}

int runMonitors(const LoadedModule& library, const std::vector<WideText>&) {
  const char* list = library.bind<GethwickGetDisplayBoundsListFunction>("getDisplayBoundsList")();
  // A null list prints as an empty line and is not a failure.
  printOut(std::string(list == nullptr ? "" : list) + "\n");
  return 0;
}

int runProcs(const LoadedModule& library, const std::vector<WideText>& arguments) {
  const std::string name = toUtf8(arguments[0]);
  const auto count = library.bind<GethwickGetNumProcessOccurrencesFunction>("getNumProcessOccurrences");
  printOut(std::to_string(count(name.c_str())) + "\n");
  return 0;
}

int runGetenv(const LoadedModule& library, const std::vector<WideText>& arguments) {
  const auto lookup = library.bind<GethwickGetEnvironmentVariableFunction>("getEnvironmentVariable");
  const GethwickWideChar* value = lookup(arguments[0].c_str());
  // Null is the sign for a missing variable; one that is set but empty prints an empty line.
  if (value == nullptr) throw CommandFailure(toUtf8(arguments[0]) + " is not set");
  printOut(toUtf8(value) + "\n");
  return 0;
}

int runRead(const LoadedModule& library, const std::vector<WideText>& arguments) {
  const auto read = library.bind<GethwickReadUTF8StringFromFileFunction>("readUTF8StringFromFile");
  // No line end is added, so the output is the text as the library returned it.
  printOut(toUtf8(read(arguments[0].c_str())));
  return 0;
}

int runWrite(const LoadedModule& library, const std::vector<WideText>& arguments) {
  library.bind<GethwickWriteUTF8StringToFileFunction>("writeUTF8StringToFile")(arguments[0].c_str(), arguments[1].c_str());
  return 0;
}

int runAppend(const LoadedModule& library, const std::vector<WideText>& arguments) {
  library.bind<GethwickAppendUTF8StringToFileFunction>("appendUTF8StringToFile")(arguments[0].c_str(), arguments[1].c_str());
  return 0;
}

int runHex(const LoadedModule& library, const std::vector<WideText>& arguments) {
  // This export takes a wide file name but narrow digits. The local string keeps the digits alive
  // through the call.
  const std::string digits = toUtf8(arguments[1]);
  library.bind<GethwickAppendHexToFileFunction>("appendHexToFile")(arguments[0].c_str(), digits.c_str());
  return 0;
}

int runMkdir(const LoadedModule& library, const std::vector<WideText>& arguments) {
  const int error = library.bind<GethwickCreateDirectoryFunction>("createDirectory")(arguments[0].c_str());
  // The result is 0 or an errno value, which strerror puts into words.
  if (error != 0) throw CommandFailure("cannot create " + toUtf8(arguments[0]) + ": " + std::strerror(error));
  return 0;
}

int runPuts(const LoadedModule& library, const std::vector<WideText>& arguments) {
  const std::string text = toUtf8(arguments[0]);
  // The library may write through a buffer of its own, so what is buffered here goes out first to
  // keep the order.
  std::fflush(stdout);
  // The text is echoed by the library itself; a negative result means that the write failed.
  if (library.bind<GethwickPutStringFunction>("putString")(text.c_str()) < 0) throw CommandFailure("cannot write to standard output");
  return 0;
}

}  // namespace

const std::vector<HostCommand>& hostCommands() {
  using L = LibraryKind;
  // Built on the first call and kept until the program ends, so pointers from findHostCommand stay
  // valid. The number in a row must cover the arguments its function reads: runWrite reads
  // arguments[0] and arguments[1], so its row says 2.
  static const std::vector<HostCommand> commands = {
      {"discover", L::Ormund, "", "find servers (waits TIMEOUT of ./discovery.cfg), print the document and a summary", 0, runDiscover},
      {"sha1", L::Gethwick, "FILE", "print the SHA-1 digest of FILE", 1, runSha1},
      {"monitors", L::Gethwick, "", "print the monitor rectangles: left,top,right,bottom;...", 0, runMonitors},
      {"procs", L::Gethwick, "NAME", "print how many processes of executable NAME run", 1, runProcs},
      {"getenv", L::Gethwick, "NAME", "print environment variable NAME", 1, runGetenv},
      {"read", L::Gethwick, "FILE", "print the content of the UTF-8 file FILE", 1, runRead},
      {"write", L::Gethwick, "FILE TEXT", "replace the content of FILE with TEXT as UTF-8", 2, runWrite},
      {"append", L::Gethwick, "FILE TEXT", "append TEXT as UTF-8 to FILE", 2, runAppend},
      {"hex", L::Gethwick, "FILE DIGITS", "append the bytes that the hex DIGITS spell to FILE", 2, runHex},
      {"mkdir", L::Gethwick, "DIR", "create the directory DIR", 1, runMkdir},
      {"puts", L::Gethwick, "TEXT", "write TEXT and a line end to standard output", 1, runPuts},
  };
  return commands;
}

// The match is exact, including case. Null tells the caller that the name is unknown.
const HostCommand* findHostCommand(const std::string& name) {
  for (const HostCommand& command : hostCommands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

const char* defaultLibraryFileName(LibraryKind library) {
  return library == LibraryKind::Ormund ? ORMUND_FILE_NAME : GETHWICK_FILE_NAME;
}
