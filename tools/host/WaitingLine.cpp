/*
 * Draws a countdown on standard error from a second thread until finish stops it. The mutex guards
 * finished_, and the condition variable cuts short the pause between two redraws, so finish need
 * not wait out the 100 ms.
 */
#include "WaitingLine.h"

#include <cstdio>

namespace {

constexpr std::chrono::milliseconds REDRAW_INTERVAL(100);

double seconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

}  // namespace

WaitingLine::WaitingLine(std::chrono::milliseconds limit)
    : start_(std::chrono::steady_clock::now()), limit_(limit) {
  // Drawn before the thread exists, so two threads do not write the line at once.
  draw();
  thread_ = std::thread(&WaitingLine::run, this);
}

WaitingLine::~WaitingLine() { finish(); }

void WaitingLine::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The destructor after an explicit finish returns here, so the thread is not joined twice.
    if (finished_) return;
    finished_ = true;
  }
  wake_.notify_all();
  // The join comes before the closing line, or a late redraw could overwrite it. The lock is
  // already released, since run needs it to see the flag.
  thread_.join();
  // The trailing spaces cover what is left of the longer countdown text.
  std::fprintf(stderr, "\rwaited %.1f s for answers          \n", seconds(std::chrono::steady_clock::now() - start_));
  std::fflush(stderr);
}

void WaitingLine::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!wake_.wait_for(lock, REDRAW_INTERVAL, [this] { return finished_; })) draw();
}

void WaitingLine::draw() const {
  const auto left = limit_ - (std::chrono::steady_clock::now() - start_);
  // Once the limit has passed, the line stays at 0.0.
  std::fprintf(stderr, "\rwaiting for answers: %.1f s left ", left.count() > 0 ? seconds(left) : 0.0);
  std::fflush(stderr);
}
