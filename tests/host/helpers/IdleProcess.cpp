// Runs idle until the test that started it stops it; ends by itself after a minute.
#include <chrono>
#include <thread>

int main() {
  std::this_thread::sleep_for(std::chrono::seconds(60));
  return 0;
}
