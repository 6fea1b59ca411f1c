// Starts crash reporting in the home folder given, then crashes the way asked:
//   quorvin_crash_child <home> segv|abort|throw
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/foundation/AppPaths.h"
#include "shell/statistics/PLHarrowenStatistics.h"

namespace {

[[gnu::noinline]] void crashByFault() {
  // Not null, so the sanitizers' null check does not stop it first: a plain fault.
  volatile int* address = reinterpret_cast<volatile int*>(16);
  *address = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quorvin_crash_child <home> segv|abort|throw\n");
    return 2;
  }
  platform::AppPaths::setHome(argv[1]);
  PLHarrowenStatistics::setCrashReportEnabled(true);
  const std::string how = argv[2];
  if (how == "segv") crashByFault();
  if (how == "abort") std::raise(SIGABRT);
  if (how == "throw") throw std::runtime_error("stock\nlevel went negative");
  return 0;
}
