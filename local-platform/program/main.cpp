// local-platform [--data DIR] [--env-file FILE] [--journal FILE] [--goods-sample N]: the platform's
// servers on loopback with the sample shop, until SIGINT or SIGTERM.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "local-platform/GatewayMethods.h"
#include "local-platform/LocalPlatform.h"

namespace {

// A reply of this many goods is about 1.4 GB.
constexpr std::size_t kMostSampleGoods = 1000000;

// Returns the exit code 2 for a wrong command line, which keeps it apart from the 1 of a failed
// start.
int usage(const char* problem) {
  std::cerr << "local-platform: " << problem << "\n"
            << "usage: local-platform [--data DIR] [--env-file FILE] [--journal FILE] [--goods-sample N]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir = MZ_LOCAL_PLATFORM_DATA;
  std::string envFile, journalFile, goodsSample;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* target = arg == "--data"           ? &dataDir
                          : arg == "--env-file"     ? &envFile
                          : arg == "--journal"      ? &journalFile
                          : arg == "--goods-sample" ? &goodsSample
                                                    : nullptr;
    // Every option takes a value and there are no positional arguments, so one table of targets is
    // enough. An option given twice keeps its last value.
    if (!target) return usage(("unknown argument " + arg).c_str());
    if (i + 1 >= argc) return usage((arg + " needs a value").c_str());
    *target = argv[++i];
  }
  std::size_t sampleCount = 0;
  if (!goodsSample.empty()) {
    // from_chars skips no spaces and takes no sign for an unsigned type. Comparing ptr with end
    // refuses leftovers such as "12x", and a number too large for the type is reported in ec.
    const auto* end = goodsSample.data() + goodsSample.size();
    const auto read = std::from_chars(goodsSample.data(), end, sampleCount);
    if (read.ec != std::errc() || read.ptr != end || sampleCount < 1 || sampleCount > kMostSampleGoods) {
      return usage(("--goods-sample takes a number of goods from 1 to " + std::to_string(kMostSampleGoods)).c_str());
    }
  }

  // Taken before anything starts: a second platform on the same env file stops here.
  std::optional<platform::FileLock> envLock;
  // envLock is declared before the platform and so destroyed after it: the env file stays locked
  // until the servers are gone.
  if (!envFile.empty()) {
    auto locked = localplatform::lockEnvFile(envFile);
    if (!locked) {
      std::cerr << "local-platform: " << locked.error().message << "\n";
      return 1;
    }
    envLock.emplace(std::move(locked).value());
  }

  // The signals are waited for below; blocked before any server thread starts, so none takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // New threads inherit the mask of the thread that starts them, so this must stay ahead of
  // everything that may start one.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  auto data = localplatform::SampleData::load(dataDir);
  if (!data) {
    std::cerr << "local-platform: " << data.error().message << "\n";
    return 1;
  }
  // Must happen before the data is moved into the platform below.
  if (sampleCount > 0) localplatform::addGoodsSample(data.value(), sampleCount);
  auto journal = journalFile.empty() ? std::make_shared<localplatform::Journal>()
                                     : std::make_shared<localplatform::Journal>(journalFile);
  if (journal->fileFailed()) return 1;
  localplatform::LocalPlatform platform(std::move(data).value(), journal);
  if (!envFile.empty()) {
    if (auto written = platform.writeEnvironment(envFile); !written) {
      std::cerr << "local-platform: cannot write " << envFile << ": " << written.error().message << "\n";
      return 1;
    }
  }
  // The script alone goes to stdout and messages go to stderr, so a caller can capture it cleanly.
  // The flush is needed because the process now waits, and a piped script could otherwise sit in
  // the buffer.
  std::cout << platform.environmentScript() << std::flush;
  std::cerr << "local-platform: serving " << dataDir << "; stop with Ctrl-C\n";

  int signal = 0;
  // Sleeps until one of the two blocked signals arrives. No handler runs, so the shutdown is an
  // ordinary return from main, with the destructors run in reverse order.
  sigwait(&stopSignals, &signal);
  std::cerr << "local-platform: stopping (" << strsignal(signal) << ")\n";
  return 0;
}
