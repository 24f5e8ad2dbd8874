/*
 * Gives the host tests typed access to the library as a program would load it at run time, without
 * linking to it. Creating a GethwickExports loads the library and looks up each export; the free
 * functions supply paths, file contents and test data.
 */
#pragma once
// The ten exports of Gethwick, bound by name from the library loaded by file name.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LoadedLibrary.h"
#include "WideText.h"

struct GethwickExports {
  using WriteText = void(const WCHAR* path, const WCHAR* text);
  using AppendHex = void(const WCHAR* path, const char* digits);
  using ReadText = const WCHAR*(const WCHAR* path);
  using Digest = const char*(const WCHAR* path);
  using MakeDirectory = int(const WCHAR* path);
  using GetVariable = WCHAR*(const WCHAR* name);
  using PutString = int(const char* text);
  using CountProcesses = int(const char* executableName);
  using BoundsList = const char*();

  // Must stay the first member: members are initialised in the order of declaration, and the bind
  // calls below use it.
  LoadedLibrary library{GETHWICK_FILE_NAME};
  WriteText* writeUTF8StringToFile = library.bind<WriteText>("writeUTF8StringToFile");
  WriteText* appendUTF8StringToFile = library.bind<WriteText>("appendUTF8StringToFile");
  AppendHex* appendHexToFile = library.bind<AppendHex>("appendHexToFile");
  ReadText* readUTF8StringFromFile = library.bind<ReadText>("readUTF8StringFromFile");
  Digest* sha1 = library.bind<Digest>("sha1");
  MakeDirectory* createDirectory = library.bind<MakeDirectory>("createDirectory");
  GetVariable* getEnvironmentVariable = library.bind<GetVariable>("getEnvironmentVariable");
  PutString* putString = library.bind<PutString>("putString");
  CountProcesses* getNumProcessOccurrences = library.bind<CountProcesses>("getNumProcessOccurrences");
  BoundsList* getDisplayBoundsList = library.bind<BoundsList>("getDisplayBoundsList");
};

// Each char becomes one unit without decoding, so this is for ASCII names only.
inline WideString widePath(const std::string& path) { return WideString(path.begin(), path.end()); }

// Binary mode keeps line ends as stored. A file that cannot be opened also gives an empty string,
// so existence needs its own check.
inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same made-up content for every size: no two 256-byte stretches alike.
inline std::string patternBytes(size_t size) {
  std::string bytes(size, '\0');
  // The char keeps the low 8 bits. 37 * 256 is 0 in them, so the first term repeats every 256
  // bytes; the second moves the next stretch by 11, and the third adds 1 after 65536 bytes, where
  // the second has come round.
  for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 37 + (i >> 8) * 11 + (i >> 16));
  return bytes;
}
