/*
 * Turns a discovery, or the socket error that ended it, into a document, so callers get text
 * either way. The UTF-8 copy stays in lastResult, whose pointer dies at the next call.
 */
#include "EntryPoint.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "DiscoveryRun.h"
#include "ResultDocument.h"
#include "WideString.h"
#include "platform/Export.h"

char* lastResult = nullptr;

void storeResult(const std::string& document) {
  std::free(lastResult);
  lastResult = static_cast<char*>(std::malloc(document.size() + 1));
  if (lastResult == nullptr) std::terminate();
  std::memcpy(lastResult, document.data(), document.size());
  lastResult[document.size()] = 0;
}

const char* discoverUtf8() {
  try {
    storeResult(runDiscovery());
  } catch (const SocketException& error) {
    storeResult(wrapServices(buildErrorElement(error)));
  }
  return lastResult;
}

// The conversion reads up to the first zero byte.
LIBRARY_EXPORT WCHAR* LIBRARY_CALL discover() { return UTF8StringToWcharString(discoverUtf8()); }
