#pragma once
#include <string>

// Runs one discovery and keeps its UTF-8 document in lastResult until the next call.
const char* discoverUtf8();

// Replaces the block of lastResult with a copy of the document, zero bytes included.
void storeResult(const std::string& document);

extern char* lastResult;
