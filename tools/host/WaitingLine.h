#pragma once
// A line on standard error that counts down while the main thread is blocked in a
// call, redrawn from a thread of its own.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class WaitingLine {
 public:
  explicit WaitingLine(std::chrono::milliseconds limit);
  ~WaitingLine();
  WaitingLine(const WaitingLine&) = delete;
  WaitingLine& operator=(const WaitingLine&) = delete;

  // Ends the countdown and closes the line with the time actually waited.
  void finish();

 private:
  void run();
  void draw() const;

  const std::chrono::steady_clock::time_point start_;
  const std::chrono::milliseconds limit_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool finished_ = false;
  std::thread thread_;
};
