/*
 * Builds a list of processes from /proc and hands it out entry by entry in the Windows record
 * layout. Creating a snapshot reads everything at once, so later reads only copy stored records
 * and move a position on. The handle is the snapshot's address, and a locked set of live addresses
 * decides whether a handle is known. Process32First rewinds, both readers share one filling
 * routine, and CloseHandle frees the snapshot.
 */
#include "platform/Processes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

// The process list read from /proc, with the names a Windows process list gives: the
// file name of each process's executable.
namespace {

struct ProcessRecord {
  DWORD id;
  DWORD parentId;
  DWORD threads;
  std::string name;
};

struct Snapshot {
  std::vector<ProcessRecord> processes;
  // Index of the record that the next read returns; it equals the list's size when the walk is
  // over.
  size_t next = 0;
};

// Guards the set of live snapshots, not the contents or position of a snapshot.
std::mutex snapshotsLock;
std::set<Snapshot*> liveSnapshots;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string executableName(const std::string& directory) {
  char target[4096];
  const ssize_t length = readlink((directory + "/exe").c_str(), target, sizeof target - 1);
  if (length > 0) {
    // readlink adds no terminator, so the length bounds the text.
    std::string path(target, size_t(length));
    // Linux adds this to the link when the file was removed while running; "/usr/bin/cat
    // (deleted)" must still give "cat".
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
      path.resize(path.size() - deleted.size());
    return baseName(path);
  }
  // Not ours to read, or no executable (a kernel thread): the command name, which the
  // kernel cuts to 15 characters; the first argument gives it whole when it agrees.
  std::string command = readFile(directory + "/comm");
  if (!command.empty() && command.back() == '\n') command.pop_back();
  const std::string commandLine = readFile(directory + "/cmdline");
  const std::string firstArgument = baseName(commandLine.substr(0, commandLine.find('\0')));
  // With the command name "gnome-terminal-" and a first argument
  // "/usr/libexec/gnome-terminal-server", the result is "gnome-terminal-server". An argument that
  // does not begin with the command name is ignored, since a process can rewrite its arguments.
  if (!command.empty() && firstArgument.size() > command.size() && firstArgument.compare(0, command.size(), command) == 0)
    return firstArgument;
  return command;
}

bool readProcess(const std::string& idText, ProcessRecord& record) {
  const std::string directory = "/proc/" + idText;
  // The fields after the command name, which may itself hold spaces and parentheses.
  const std::string status = readFile(directory + "/stat");
  // The last parenthesis is the one that closes the name, even for a name such as "a) b". A file
  // that could not be read is empty and fails here.
  const size_t end = status.rfind(')');
  if (end == std::string::npos) return false;
  char state = 0;
  unsigned long parent = 0;
  long threads = 0;
  // Starred fields are skipped and not counted, so success means exactly three values: state,
  // parent and thread count.
  if (std::sscanf(status.c_str() + end + 1, " %c %lu %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %ld",
                  &state, &parent, &threads) != 3)
    return false;
  record.id = DWORD(std::stoul(idText));
  record.parentId = DWORD(parent);
  record.threads = DWORD(threads);
  record.name = executableName(directory);
  return true;
}

bool isProcessDirectory(const char* name) {
  return name[0] != 0 && std::all_of(name, name + std::strlen(name), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

Snapshot* findSnapshot(HANDLE handle) {
  std::lock_guard<std::mutex> guard(snapshotsLock);
  // The handle is compared as an address and not followed, so null or INVALID_HANDLE_VALUE simply
  // is not found.
  auto found = liveSnapshots.find(static_cast<Snapshot*>(handle));
  return found == liveSnapshots.end() ? nullptr : *found;
}

BOOL fillNext(HANDLE handle, PROCESSENTRY32* entry) {
  Snapshot* snapshot = findSnapshot(handle);
  // The caller must have set dwSize; a smaller record is refused before anything is written to it.
  if (snapshot == nullptr || entry == nullptr || entry->dwSize < sizeof(PROCESSENTRY32)) return FALSE;
  if (snapshot->next >= snapshot->processes.size()) return FALSE;
  const ProcessRecord& process = snapshot->processes[snapshot->next++];
  // Clears all that follows dwSize, so fields without a Linux source read as 0 and no old name
  // remains behind a shorter one.
  std::memset(reinterpret_cast<char*>(entry) + sizeof entry->dwSize, 0, sizeof *entry - sizeof entry->dwSize);
  entry->dwSize = sizeof(PROCESSENTRY32);
  entry->th32ProcessID = process.id;
  entry->th32ParentProcessID = process.parentId;
  entry->cntThreads = process.threads;
  entry->pcPriClassBase = 8;
  // Names are cut to 259 bytes to leave room for the terminator.
  const size_t length = std::min(process.name.size(), sizeof entry->szExeFile - 1);
  std::memcpy(entry->szExeFile, process.name.data(), length);
  entry->szExeFile[length] = 0;
  return TRUE;
}

}  // namespace

namespace os {

// Every snapshot holds the processes, whatever else the flags ask for.
HANDLE WINAPI CreateToolhelp32Snapshot(DWORD, DWORD) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return INVALID_HANDLE_VALUE;
  auto* snapshot = new Snapshot;
  while (const dirent* item = readdir(processes)) {
    // Only names made of digits are processes; /proc holds other entries as well.
    if (!isProcessDirectory(item->d_name)) continue;
    ProcessRecord record;
    // A process that ended while the list was read is left out.
    if (readProcess(item->d_name, record)) snapshot->processes.push_back(std::move(record));
  }
  closedir(processes);
  std::lock_guard<std::mutex> guard(snapshotsLock);
  liveSnapshots.insert(snapshot);
  return snapshot;
}

BOOL WINAPI Process32First(HANDLE snapshot, PROCESSENTRY32* entry) {
  // Rewinding lets one snapshot be walked repeatedly; an unknown handle is left for fillNext to
  // refuse.
  if (Snapshot* found = findSnapshot(snapshot)) found->next = 0;
  return fillNext(snapshot, entry);
}

BOOL WINAPI Process32Next(HANDLE snapshot, PROCESSENTRY32* entry) { return fillNext(snapshot, entry); }

BOOL WINAPI CloseHandle(HANDLE handle) {
  std::lock_guard<std::mutex> guard(snapshotsLock);
  auto found = liveSnapshots.find(static_cast<Snapshot*>(handle));
  // Only snapshot handles can be closed here; any other value gives FALSE and nothing is freed.
  if (found == liveSnapshots.end()) return FALSE;
  delete *found;
  liveSnapshots.erase(found);
  return TRUE;
}

}  // namespace os
