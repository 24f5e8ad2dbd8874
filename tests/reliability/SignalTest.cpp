// A host whose process takes frequent signals (a profiler's or its own interval
// timer) while discover runs: the waits of the run are interrupted again and again,
// and no server may be lost to that, nor the run end in an error.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/time.h>

#include "LoadedLibrary.h"
#include "ScratchDirectory.h"
#include "ServerSimulator.h"
#include "WideString.h"

namespace {

void ignoreTick(int) {}

class IntervalTimer {
 public:
  explicit IntervalTimer(int intervalMs) {
    struct sigaction action {};
    action.sa_handler = ignoreTick;
    action.sa_flags = SA_RESTART;
    sigaction(SIGALRM, &action, &previous_);
    itimerval timer{};
    timer.it_interval.tv_usec = intervalMs * 1000;
    timer.it_value.tv_usec = intervalMs * 1000;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  ~IntervalTimer() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
  }

 private:
  struct sigaction previous_;
};

void blockAlarm(int how) {
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(how, &alarm, nullptr);
}

TEST(InterruptingSignals, ATimerSignalEveryFewMillisecondsLosesNoServer) {
  ScratchDirectory scratch;
  LoadedLibrary library(ORMUND_FILE_NAME);
  auto* discover = library.bind<WCHAR*()>("discover");
  ASSERT_NE(discover, nullptr);

  // The simulator's threads inherit the blocked signal: only the run is interrupted.
  blockAlarm(SIG_BLOCK);
  SimulatorOptions options;
  options.servers = std::vector<SimulatedServer>(3);
  options.sourceBase = "127.0.1.1";
  ServerSimulator simulator(options);
  scratch.write("discovery.cfg", "MULTICAST_GROUP_IP 127.0.0.1\nMULTICAST_GROUP_PORT " +
                                     std::to_string(simulator.port()) + "\nTIMEOUT 1500\n");
  std::string document;
  {
    const IntervalTimer timer(3);
    blockAlarm(SIG_UNBLOCK);
    WCHAR* wide = discover();
    blockAlarm(SIG_BLOCK);
    char* utf8 = wcharStringToUTF8String(wide);
    document = utf8;
    std::free(utf8);
    std::free(wide);
  }
  blockAlarm(SIG_UNBLOCK);
  simulator.stop();
  for (const char* address : {"127.0.1.1", "127.0.1.2", "127.0.1.3"}) {
    EXPECT_NE(document.find(std::string("<service ip=\"") + address + "\">"), std::string::npos)
        << address << " missing from " << document;
  }
}

}  // namespace
