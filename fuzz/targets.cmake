# The fuzz targets and the code they exercise; shared by the clang fuzz build and the
# replay tests of the main build. Needs SOURCE_ROOT.
set(FUZZ_TARGETS utf8_to_wide wide_to_utf8 payload hex_append settings receive sha1)
set(FUZZ_SOURCE_utf8_to_wide Utf8ToWideFuzz.cpp)
set(FUZZ_SOURCE_wide_to_utf8 WideToUtf8Fuzz.cpp)
set(FUZZ_SOURCE_payload PayloadFuzz.cpp)
set(FUZZ_SOURCE_hex_append HexAppendFuzz.cpp)
set(FUZZ_SOURCE_settings SettingsFuzz.cpp)
set(FUZZ_SOURCE_receive ReceiveFuzz.cpp)
set(FUZZ_SOURCE_sha1 Sha1Fuzz.cpp)

file(GLOB FUZZ_PLATFORM_SOURCES ${SOURCE_ROOT}/platform/posix/src/*.cpp)
set(FUZZ_CODE_SOURCES
  ${FUZZ_PLATFORM_SOURCES}
  ${SOURCE_ROOT}/common/WideString.cpp
  ${SOURCE_ROOT}/discovery/WireFormat.cpp
  ${SOURCE_ROOT}/discovery/DiscoverySettings.cpp
  ${SOURCE_ROOT}/net/NetworkStartup.cpp
  ${SOURCE_ROOT}/utils/FileExports.cpp
  ${SOURCE_ROOT}/utils/ResultHolders.cpp
  ${SOURCE_ROOT}/utils/Sha1.cpp
  ${SOURCE_ROOT}/utils/Sha1ShaExtensions.cpp
  ${SOURCE_ROOT}/utils/Sha1Choice.cpp)
set(FUZZ_INCLUDE_DIRECTORIES
  ${SOURCE_ROOT}/platform/posix/include
  ${SOURCE_ROOT}/common
  ${SOURCE_ROOT}/discovery
  ${SOURCE_ROOT}/net
  ${SOURCE_ROOT}/utils
  ${CMAKE_CURRENT_LIST_DIR}/targets)

# What each target links in the main build, where the replays run.
set(FUZZ_LIBS_utf8_to_wide common)
set(FUZZ_LIBS_wide_to_utf8 common)
set(FUZZ_LIBS_payload discovery net common platform)
set(FUZZ_LIBS_hex_append gethwick_exports common platform)
set(FUZZ_LIBS_settings discovery net common platform)
set(FUZZ_LIBS_receive discovery net common platform)
set(FUZZ_LIBS_sha1 sha1)

