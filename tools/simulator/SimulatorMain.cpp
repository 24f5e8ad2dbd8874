// ormund-simulator: simulated discovery servers on the command line. Prints one line
// per answer and exits by itself (after --exit-after, or after --queries queries).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "ServerSimulator.h"

namespace {

// The same text serves --help and usage errors. Its defaults are written out by hand, so a default
// changed in main or in the option structs has to be changed here too.
const char* const USAGE =
    "usage: ormund-simulator [options]\n"
    "  --listen ADDR:PORT      UDP address for queries (default 127.0.0.1:55584; PORT 0: any free port)\n"
    "  --group ADDR            join this multicast group (use --listen 0.0.0.0:PORT with it)\n"
    "  --count N               simulated servers answering each query (default 1)\n"
    "  --source-base ADDR      server k connects from ADDR+k-1 (e.g. 127.0.0.1; default: any)\n"
    "  --payload TEXT          payload of each answer; {n} becomes the server number\n"
    "  --payload-hex HEX       payload given as hexadecimal bytes\n"
    "  --length-field TEXT     the 3 bytes of the length field (default: the payload length)\n"
    "  --fault KIND            none, short, split, silent, oversize, garbage-length,\n"
    "                          zero-byte, invalid-utf8\n"
    "  --answers N             answers per server and query (default 1)\n"
    "  --short-length BYTES    bytes of a short answer (default 1000)\n"
    "  --piece BYTES           piece size of a split answer (default 1000)\n"
    "  --pause MS              pause between pieces (default 100)\n"
    "  --extra BYTES           bytes after an oversize answer (default 993)\n"
    "  --ack-wait MS           how long to wait for MXBR (default 4000)\n"
    "  --queries N             exit once N queries have been answered\n"
    "  --exit-after MS         exit after this time in any case (default 30000)\n";

// Ends the process with status 2, so callers need no return path. The calls come before main
// builds the simulator, whose destructor std::exit would not run.
[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr, "ormund-simulator: %s\n%s", problem.c_str(), USAGE);
  std::exit(2);
}

// Takes a whole decimal number from 0 to 100000000. Text without digits leaves end at its start
// and "12x" leaves it on the x, so both are refused; a number too big for long comes back as the
// largest long and fails the upper limit.
int numberOf(const char* text, const char* option) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || value < 0 || value > 100000000) usage(std::string("bad value for ") + option);
  return int(value);
}

std::string fromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) usage("--payload-hex needs an even number of digits");
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(char(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return bytes;
}

// Replaces each {n}: "unit {n}" with 12 becomes "unit 12". The search resumes at the inserted
// digits, which cannot match again.
std::string numbered(std::string text, int number) {
  for (size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at)) {
    text.replace(at, 3, std::to_string(number));
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  SimulatorOptions options;
  options.port = 55584;
  SimulatedServer server;
  std::string payload = server.payload;
  std::string fault = "none";
  int count = 1;
  int queryLimit = 0;
  int exitAfterMs = 30000;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (i + 1 >= argc) usage("missing value for " + option);
    // Steps past the value, so the loop's own increment lands on the next option. A repeated
    // option overwrites the earlier one, and --payload and --payload-hex overwrite each other.
    const char* value = argv[++i];
    if (option == "--listen") {
      const char* colon = std::strrchr(value, ':');
      if (colon == nullptr) usage("--listen takes ADDR:PORT");
      options.listenAddress.assign(value, colon);
      options.port = uint16_t(numberOf(colon + 1, "--listen"));
    } else if (option == "--group") {
      options.group = value;
    } else if (option == "--count") {
      count = numberOf(value, "--count");
    } else if (option == "--source-base") {
      options.sourceBase = value;
    } else if (option == "--payload") {
      payload = value;
    } else if (option == "--payload-hex") {
      payload = fromHex(value);
    } else if (option == "--length-field") {
      server.lengthField = value;
    } else if (option == "--fault") {
      fault = value;
    } else if (option == "--answers") {
      server.answersPerQuery = numberOf(value, "--answers");
    } else if (option == "--short-length") {
      server.shortLength = numberOf(value, "--short-length");
    } else if (option == "--piece") {
      server.pieceSize = numberOf(value, "--piece");
    } else if (option == "--pause") {
      server.pauseMs = numberOf(value, "--pause");
    } else if (option == "--extra") {
      server.extraBytes = numberOf(value, "--extra");
    } else if (option == "--ack-wait") {
      options.ackWaitMs = numberOf(value, "--ack-wait");
    } else if (option == "--queries") {
      queryLimit = numberOf(value, "--queries");
    } else if (option == "--exit-after") {
      exitAfterMs = numberOf(value, "--exit-after");
    } else {
      usage("unknown option " + option);
    }
  }
  if (count < 1) usage("--count must be at least 1");

  // These two faults alter the payload, which is built per server further down, so they are only
  // noted here. garbage-length is applied after the option loop and so replaces a --length-field
  // value.
  bool zeroByte = false, invalidUtf8 = false;
  if (fault == "short") server.fault = AnswerFault::Short;
  else if (fault == "split") server.fault = AnswerFault::Split;
  else if (fault == "silent") server.fault = AnswerFault::Silent;
  else if (fault == "oversize") server.fault = AnswerFault::Oversize;
  else if (fault == "garbage-length") server.lengthField = "x?z";
  else if (fault == "zero-byte") zeroByte = true;
  else if (fault == "invalid-utf8") invalidUtf8 = true;
  else if (fault != "none") usage("unknown fault " + fault);

  // The options start out with one default server, which would otherwise answer beside the
  // requested ones.
  options.servers.clear();
  for (int n = 1; n <= count; ++n) {
    // Starts again from the untouched payload text, so {n} is still there for each server and the
    // bytes added in one round do not pile up in the next.
    server.payload = numbered(payload, n);
    // Goes in after numbering; the 14 characters of the default payload get their zero byte at
    // offset 7.
    if (zeroByte) server.payload.insert(server.payload.size() / 2, 1, '\0');
    if (invalidUtf8) server.payload += "\xff\xfe";
    options.servers.push_back(server);
  }

  try {
    // The constructor opens the socket or throws, so the line below appears only once the socket
    // is open. It shows port() because options.port may be 0.
    ServerSimulator simulator(options);
    std::printf("listening on %s:%u (%s), %d server(s)\n", options.listenAddress.c_str(), unsigned(simulator.port()),
                options.group.empty() ? "unicast" : options.group.c_str(), count);
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(exitAfterMs);
    size_t printed = 0;
    for (;;) {
      const bool timeUp = std::chrono::steady_clock::now() >= end;
      int answeredQueries = 0;
      for (const ReceivedQuery& query : simulator.queries()) answeredQueries += query.valid ? 1 : 0;
      // The idle check comes last and does not wait; it holds back the exit while answers to the
      // counted queries are still under way. A limit of 0 turns this exit off.
      const bool enough = queryLimit > 0 && answeredQueries >= queryLimit && simulator.waitUntilIdle(0);
      // Stopping waits for answers in progress, so it has to precede the copy of the answers;
      // otherwise the last ones could go unprinted.
      if (timeUp || enough) simulator.stop();
      const std::vector<SentAnswer> answers = simulator.answers();
      // printed keeps its value between rounds, so each round writes only the answers added since
      // the last.
      for (; printed < answers.size(); ++printed) {
        const SentAnswer& answer = answers[printed];
        std::printf("answer server=%d from=%s connected=%s bytes=%d ack=%s ms=%.1f\n", answer.server + 1,
                    answer.connected ? answer.source : "-", answer.connected ? "yes" : "no", answer.bytesSent,
                    answer.acknowledged ? "yes" : "no", answer.connectToAckMs);
      }
      std::fflush(stdout);
      if (timeUp || enough) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ormund-simulator: %s\n", error.what());
    return 1;
  }
  return 0;
}
