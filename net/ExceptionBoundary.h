#pragma once
// The boundary of every socket operation: a SocketException goes on to the caller,
// anything else ends the process.
#include <exception>

#include "SocketException.h"

template <typename Body>
auto onlySocketExceptionEscapes(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const SocketException&) {
    throw;
  } catch (...) {
    std::terminate();
  }
}
