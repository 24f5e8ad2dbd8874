#pragma once
// The one exception of the socket layer: a fixed English message, no error number.
#include <exception>
#include <string>

class SocketException : public std::exception {
 public:
  explicit SocketException(const std::string& text) : message(text) {}
  SocketException(const SocketException&) = default;
  ~SocketException() noexcept override = default;

  const char* what() const noexcept override { return message.c_str(); }

  std::string message;
};
