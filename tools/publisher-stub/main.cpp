// publisher-stub: serves the publisher's consent endpoints and promotion
// service on 127.0.0.1 for local runs and tests.
//
//   publisher-stub [--port 8765] [--data tools/publisher-stub/data]
//                  [--log build/publisher-stub.jsonl] [--faults FILE]
//                  [--promotion FILE] [--virtual-waits]
//
// With --port 0 a free port is chosen. Once serving, the stub prints
// "listening 127.0.0.1:PORT" on stdout. SIGINT or SIGTERM stops it.

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "PromotionService.h"
#include "PublisherStub.h"

namespace {

void usage(FILE* out) {
  std::fprintf(out,
               "usage: publisher-stub [--port N] [--data DIR] [--log FILE] [--faults FILE]\n"
               "  --port N       port on 127.0.0.1 (default 8765, 0 picks a free one)\n"
               "  --data DIR     answer files (default tools/publisher-stub/data)\n"
               "  --log FILE     JSON-lines request log (default build/publisher-stub.jsonl)\n"
               "  --faults FILE  faults to inject from the start (JSON, route -> fault)\n"
               "  --promotion FILE  the promotion service's answers from the start (JSON, as\n"
               "                 POST /_stub/promotion takes them)\n"
               "  --virtual-waits  a client on a virtual clock is told a fault's wait instead\n"
               "                 of waiting it (README: Faults)\n");
}

// Takes the whole text as one decimal number: "8765x" stops at the x and is refused, as is empty
// text, where end never moves. A number too large for long is clamped by strtol to the limit and
// so fails the range test as well. port is written on success only.
bool parsePort(const char* text, int& port) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

}  // namespace

// Returns 2 for a bad command line, 1 when the server cannot listen, and 0 after --help or a stop
// signal.
int main(int argc, char** argv) {
  stub::StubOptions options;
  std::string promotionFile;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    }
    // Handled ahead of the check below, because this option has no value to follow it.
    if (arg == "--virtual-waits") {
      options.virtualWaits = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "publisher-stub: %s needs a value\n", arg.c_str());
      usage(stderr);
      return 2;
    }
    // Steps over the value, so that the loop's own increment lands on the next option.
    const char* value = argv[++i];
    if (arg == "--port") {
      if (!parsePort(value, options.port)) {
        std::fprintf(stderr, "publisher-stub: bad port \"%s\"\n", value);
        return 2;
      }
    } else if (arg == "--data") {
      options.dataDir = value;
    } else if (arg == "--log") {
      options.logPath = value;
    } else if (arg == "--faults") {
      options.faultsFile = value;
    } else if (arg == "--promotion") {
      promotionFile = value;
    } else {
      std::fprintf(stderr, "publisher-stub: unknown option %s\n", arg.c_str());
      usage(stderr);
      return 2;
    }
  }

  // Signals are taken by this thread alone; the server's threads never see them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A new thread inherits the mask of the thread that creates it, so this has to come before
  // server.start().
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  stub::PublisherStub server(options);
  stub::PromotionService promotion(options.dataDir);
  // Control routes become handlers during start(), so they have to be registered by then.
  promotion.install(server);
  if (!promotionFile.empty()) {
    std::ifstream in(promotionFile);
    std::ostringstream text;
    text << in.rdbuf();
    // Parsed without exceptions: bad JSON gives a discarded value, and so does the empty text of a
    // file that could not be opened. A refusal is reported but does not keep the stub from
    // starting.
    auto settings = nlohmann::json::parse(text.str(), nullptr, false);
    std::string error;
    if (!in || settings.is_discarded() || !promotion.configure(settings, error))
      std::fprintf(stderr, "publisher-stub: promotion settings %s refused %s; the catalogue's answers are used\n",
                   promotionFile.c_str(), error.c_str());
  }
  if (!server.start()) return 1;
  std::printf("listening 127.0.0.1:%d\n", server.port());
  // A piped stdout is buffered in blocks; without the flush a script waiting for this line would
  // not see it.
  std::fflush(stdout);

  int signal = 0;
  // A signal that arrived during start-up stayed pending and is taken here at once.
  sigwait(&stopSignals, &signal);
  std::fprintf(stderr, "[publisher-stub] stopping on signal %d\n", signal);
  server.stop();
  return 0;
}
