// ormund-host [--library PATH] COMMAND [ARGUMENTS]: calls one export of libOrmund or
// Gethwick and prints its result as UTF-8.
#include <cstdio>
#include <string>
#include <vector>

#include "HostCommands.h"
#include "Utf8Text.h"
#include "platform/CommandLine.h"

namespace {

// A command can also return 1 without throwing, as runDiscover does for a document that reports an
// error.
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
const char* const TOOL = "ormund-host";

// Takes the arguments from the wide command line, because narrow arguments on Windows can lose
// characters that the code page lacks. Entry 0, the program name, is left out, and a failed split
// gives an empty list.
std::vector<WideText> wideArguments() {
  int count = 0;
  WCHAR** argv = os::CommandLineToArgvW(os::GetCommandLineW(), &count);
  std::vector<WideText> arguments;
  for (int i = 1; argv != nullptr && i < count; ++i) arguments.emplace_back(argv[i]);
  // The split returns one block for the array and its texts. The strings above are copies and
  // outlive it.
  os::LocalFree(argv);
  return arguments;
}

void printHelp() {
  std::printf("usage: %s [--library PATH] COMMAND [ARGUMENTS]\n\n", TOOL);
  std::printf("Loads libOrmund or Gethwick by file name, calls one export and prints its\n"
              "result as UTF-8. Without --library the library beside the tool is loaded\n"
              "(%s for discover, %s for the others).\n\nCommands:\n",
              defaultLibraryFileName(LibraryKind::Ormund), defaultLibraryFileName(LibraryKind::Gethwick));
  for (const HostCommand& command : hostCommands()) {
    const std::string call = std::string(command.name) + " " + command.usage;
    // Padding to 18 columns lines up the descriptions.
    std::printf("  %-18s %s\n", call.c_str(), command.description);
  }
  std::printf("\nOptions:\n"
              "  --library PATH     load this file instead of the library beside the tool\n"
              "  --help             show this help and exit\n\n"
              "Exit status: 0 on success, 1 when the call or the library fails, 2 on a usage error.\n");
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", TOOL, message.c_str(), TOOL);
  return EXIT_USAGE;
}

}  // namespace

// Reads options up to the first word that is not one, takes that word as the command and checks
// the number of arguments after it. The library is loaded after these checks, so a usage error
// ends with status 2 without a load.
int main() {
  const std::vector<WideText> arguments = wideArguments();
  std::string libraryPath;
  size_t next = 0;
  for (; next < arguments.size(); ++next) {
    const std::string option = toUtf8(arguments[next]);
    if (option == "--help" || option == "-h") {
      printHelp();
      return 0;
    }
    if (option == "--library") {
      // Steps on to the value, and the loop's own increment then passes over it. The test catches
      // --library as the last word.
      if (++next == arguments.size()) return usageError("--library needs a PATH");
      libraryPath = toUtf8(arguments[next]);
    } else if (option.rfind("--library=", 0) == 0) {
      // 10 is the length of the option with its equals sign. An empty value leaves the path empty,
      // so the default library is used.
      libraryPath = option.substr(10);
    } else if (option == "--") {
      // The word after the double dash is the command, even if it starts with a dash.
      ++next;
      break;
    } else if (option.rfind("-", 0) == 0 && option.size() > 1) {
      // A lone dash does not come here; it is taken as the command name.
      return usageError("unknown option " + option);
    } else {
      break;
    }
  }
  if (next == arguments.size()) return usageError("no command given");
  const std::string name = toUtf8(arguments[next]);
  const HostCommand* command = findHostCommand(name);
  if (command == nullptr) return usageError("unknown command " + name);
  // Words after the command are not read as options, so a --help there reaches the command as
  // plain text.
  const std::vector<WideText> commandArguments(arguments.begin() + next + 1, arguments.end());
  if (commandArguments.size() != command->argumentCount) {
    return usageError(name + " takes " + (command->argumentCount == 0 ? std::string("no arguments") : command->usage));
  }
  // The default depends on the command, so it can be filled in only once the command is known.
  if (libraryPath.empty()) libraryPath = defaultLibraryFileName(command->library);
  try {
    // Being inside the try, a failed load is reported like a failed call. When the command throws,
    // the library is unloaded before the handler prints.
    LoadedModule library(libraryPath);
    return command->run(library, commandArguments);
  } catch (const CommandFailure& failure) {
    std::fprintf(stderr, "%s: %s: %s\n", TOOL, name.c_str(), failure.what());
    return EXIT_FAILED;
  }
}
