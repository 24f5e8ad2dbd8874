/*
 * Binds a library's exports to typed function pointers on construction, so a test calls them as a
 * host would. The library reference is not kept, yet the pointers lead into a module that
 * LoadedLibrary frees in its destructor, so the library object must outlive this one.
 */
#pragma once
// The ten exports of Gethwick, bound by name from the library loaded by file name.
#include <string>

#include "LoadedLibrary.h"
#include "WideText.h"

struct GethwickExports {
  // bind only casts the address it finds. A type that disagrees with its field fails to compile,
  // but one that disagrees with the library's real export goes unnoticed until the call.
  explicit GethwickExports(const LoadedLibrary& library)
      : appendHexToFile(library.bind<void(const WCHAR*, const char*)>("appendHexToFile")),
        appendUTF8StringToFile(library.bind<void(const WCHAR*, const WCHAR*)>("appendUTF8StringToFile")),
        createDirectory(library.bind<int(const WCHAR*)>("createDirectory")),
        getDisplayBoundsList(library.bind<const char*()>("getDisplayBoundsList")),
        getEnvironmentVariable(library.bind<WCHAR*(const WCHAR*)>("getEnvironmentVariable")),
        getNumProcessOccurrences(library.bind<int(const char*)>("getNumProcessOccurrences")),
        putString(library.bind<int(const char*)>("putString")),
        readUTF8StringFromFile(library.bind<const WCHAR*(const WCHAR*)>("readUTF8StringFromFile")),
        sha1(library.bind<const char*(const WCHAR*)>("sha1")),
        writeUTF8StringToFile(library.bind<void(const WCHAR*, const WCHAR*)>("writeUTF8StringToFile")) {}

  // A name that was not found leaves its pointer null, and one null makes this false. Check it
  // before calling through any field.
  bool complete() const {
    return appendHexToFile && appendUTF8StringToFile && createDirectory && getDisplayBoundsList &&
           getEnvironmentVariable && getNumProcessOccurrences && putString && readUTF8StringFromFile && sha1 &&
           writeUTF8StringToFile;
  }

  void (*appendHexToFile)(const WCHAR*, const char*);
  void (*appendUTF8StringToFile)(const WCHAR*, const WCHAR*);
  int (*createDirectory)(const WCHAR*);
  const char* (*getDisplayBoundsList)();
  WCHAR* (*getEnvironmentVariable)(const WCHAR*);
  int (*getNumProcessOccurrences)(const char*);
  int (*putString)(const char*);
  const WCHAR* (*readUTF8StringFromFile)(const WCHAR*);
  const char* (*sha1)(const WCHAR*);
  void (*writeUTF8StringToFile)(const WCHAR*, const WCHAR*);
};

// ASCII text as wide text, for paths and names built at run time.
inline WideString widen(const std::string& text) { return WideString(text.begin(), text.end()); }
