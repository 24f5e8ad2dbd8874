// N simulated servers on loopback (distinct 127.0.0.x source addresses) answer one
// query at once; the run has TIMEOUT 2000. Prints, per N, the answers sent whole,
// the answers kept in the document, and the time from the start of each server's
// connection attempt to its acknowledgement (mean and 99th percentile).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ServerSimulator.h"

#include "EntryPoint.h"
#include "ListenBacklog.h"

namespace {

size_t countOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

void runOnce(int servers) {
  SimulatorOptions options;
  options.servers.assign(size_t(servers), SimulatedServer());
  options.sourceBase = "127.0.0.1";
  options.connectTimeoutMs = 5000;
  options.ackWaitMs = 5000;
  ServerSimulator simulator(options);
  std::ofstream("discovery.cfg") << "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT " << simulator.port()
                                 << "\nTIMEOUT 2000\n";
  const std::string document = discoverUtf8();
  simulator.waitForAnswers(size_t(servers), 15000);
  simulator.stop();

  int sent = 0;
  std::vector<double> times;
  for (const SentAnswer& answer : simulator.answers()) {
    if (answer.bytesSent >= 2007) ++sent;
    if (answer.acknowledged) times.push_back(answer.connectToAckMs);
  }
  std::sort(times.begin(), times.end());
  double mean = 0;
  for (double time : times) mean += time;
  mean = times.empty() ? 0 : mean / double(times.size());
  const double p99 = times.empty() ? 0 : times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
  std::printf("| %4d | %5d | %5zu | %9.1f | %9.1f |\n", servers, sent, countOf(document, "<service "), mean, p99);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts = {1, 10, 50, 200};
  if (argc > 1) {
    counts.clear();
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  }
  const auto directory = std::filesystem::temp_directory_path() /
                         ("ormund-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(directory);
  std::filesystem::current_path(directory);
  std::printf("listen backlog %d, TIMEOUT 2000 ms, loopback\n\n", LISTEN_BACKLOG);
  std::printf("|    N |  sent |  kept | mean (ms) |  p99 (ms) |\n|-----:|------:|------:|----------:|----------:|\n");
  for (int servers : counts) runOnce(servers);
  std::filesystem::current_path(directory.parent_path());
  std::filesystem::remove_all(directory);
  return 0;
}
