/*
 * Checks the built DLL from the outside: its export table, its imported libraries, its version
 * resource and its embedded manifest. The fixture loads the module anew for each test and releases
 * it afterwards. The export and import tests walk the PE headers in the mapped image, where the
 * module handle doubles as the base address. The version test reads the file beside the executable
 * instead, and the manifest test goes through the resource functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <windows.h>

#include "HostSupport.h"

namespace {

class GethwickDll : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA(GETHWICK_FILE_NAME);
    // A fatal failure here skips the test body, but TearDown() still runs, hence its null check.
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module != nullptr) FreeLibrary(module);
  }
  HMODULE module = nullptr;
};

TEST_F(GethwickDll, ExportsTheTenNamesWithOrdinalsInAlphabeticalOrder) {
  const char* names[] = {"appendHexToFile",  "appendUTF8StringToFile", "createDirectory",
                         "getDisplayBoundsList", "getEnvironmentVariable", "getNumProcessOccurrences",
                         "putString",        "readUTF8StringFromFile", "sha1", "writeUTF8StringToFile"};
  // Ordinals start at 1 and the array at 0, so ordinal 1 must resolve to the same address as
  // names[0], and ordinal 10 to names[9].
  for (int ordinal = 1; ordinal <= 10; ++ordinal) {
    FARPROC byName = GetProcAddress(module, names[ordinal - 1]);
    EXPECT_NE(byName, nullptr) << names[ordinal - 1];
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(ordinal)), byName) << ordinal;
  }
  // One past the last ordinal must find nothing, which catches an extra export without a name.
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(11)), nullptr);

  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // Addresses in the headers are offsets from the image base, so each one is added to base before
  // use. The 32-bit header type fits only a 32-bit DLL, because the data directories sit at
  // another offset in a 64-bit one.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& exports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* table = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + exports.VirtualAddress);
  EXPECT_EQ(table->Base, 1u);
  EXPECT_EQ(table->NumberOfFunctions, 10u);
  EXPECT_EQ(table->NumberOfNames, 10u);
}

TEST_F(GethwickDll, ImportsOnlySystemLibraries) {
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::vector<std::string> names;
  // The import table carries no count; a descriptor with a zero Name ends it.
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name != 0;
       ++entry) {
    std::string name = reinterpret_cast<const char*>(base + entry->Name);
    // The case of library names varies between linkers, so they are compared in lower case. The
    // cast matters because tolower() is undefined for negative char values.
    for (char& c : name) c = char(tolower(static_cast<unsigned char>(c)));
    names.push_back(name);
  }
  EXPECT_FALSE(names.empty());
  for (const std::string& name : names)
    EXPECT_TRUE(name == "kernel32.dll" || name == "user32.dll" || name == "msvcrt.dll") << name;
}

// Looks up one string of the version block. VerQueryValueA() returns a pointer into info, so the
// text is copied, and a missing key gives a marker that shows up in the failed comparison.
std::string queryText(const std::vector<char>& info, const char* key) {
  char* value = nullptr;
  UINT length = 0;
  const std::string path = std::string("\\StringFileInfo\\040904b0\\") + key;
  if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr)
    return "<missing>";
  return std::string(value);
}

TEST_F(GethwickDll, CarriesItsVersionResource) {
  const std::string path = besideThisExecutable(GETHWICK_FILE_NAME);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_NE(fixed, nullptr);
  // Each half packs two 16-bit numbers, the first in the high word. 1 << 16 | 1 is 1.1 and 0 << 16
  // | 19133 is 0.19133, which together match the text 1.1.0.19133 below.
  EXPECT_EQ(fixed->dwFileVersionMS, DWORD(1 << 16 | 1));
  EXPECT_EQ(fixed->dwFileVersionLS, DWORD(0 << 16 | 19133));
  EXPECT_EQ(fixed->dwProductVersionMS, DWORD(1 << 16 | 1));
  EXPECT_EQ(fixed->dwProductVersionLS, DWORD(0 << 16 | 19133));
  EXPECT_EQ(queryText(info, "InternalName"), "Gethwick");
  EXPECT_EQ(queryText(info, "ProductName"), "Gethwick");
  EXPECT_EQ(queryText(info, "FileVersion"), "1.1.0.19133");
  EXPECT_EQ(queryText(info, "ProductVersion"), "1.1.0.19133");
}

// Receives the vector's address through the LONG_PTR parameter. A resource with an integer id
// arrives as a pointer whose value is that id, so the pointer is stored as a number and never read
// through. TRUE continues the enumeration.
BOOL CALLBACK collectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names) {
  reinterpret_cast<std::vector<ULONG_PTR>*>(names)->push_back(reinterpret_cast<ULONG_PTR>(name));
  return TRUE;
}

TEST_F(GethwickDll, CarriesTheIsolationManifestAsResourceTwo) {
  std::vector<ULONG_PTR> names;
  EnumResourceNamesA(module, MAKEINTRESOURCEA(24), collectName, reinterpret_cast<LONG_PTR>(&names));
  // Exactly one manifest with id 2 is accepted; a second one under another id would fail here.
  EXPECT_EQ(names, std::vector<ULONG_PTR>{2});

  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(24));
  ASSERT_NE(found, nullptr);
  HGLOBAL loaded = LoadResource(module, found);
  ASSERT_NE(loaded, nullptr);
  // Resource data has no terminating zero, so its length comes from SizeofResource(). The memory
  // belongs to the module and needs no release.
  const std::string manifest(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, found));
  for (const char* part : {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                           "processorArchitecture=\"x86\"", "level=\"asInvoker\"", "uiAccess=\"false\""})
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

}  // namespace
