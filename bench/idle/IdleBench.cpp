// The program at rest, as a person leaves it in a terminal: signed in against the local platform,
// at the overview, or at the customers tab with the chat line open, and no command typed. The
// figures are the process's own accounts in the kernel over the idle time: CPU time (the process's
// CPU clock, every thread's, to the nanosecond; /proc/<pid>/stat counts whole clock ticks of 10 ms,
// one in a minute a fifth of the goal) as seconds a minute, the main thread's apart
// (/proc/<pid>/task/<pid>/schedstat), and wake-ups (every thread's voluntary context switches,
// /proc/<pid>/task/*/status) a second, the main thread's apart. The goal is absolute (an
// idle program sleeps): no reference is run beside it.
#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/LocalProgram.h"
#include "bench/support/Machine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using localprogram::Child;
using localprogram::Platform;

using localprogram::kSignIn;
const char* const kToInbox = "tap 客户\nwait until 我的客户\nwait until \"陈小姐 (龙井常客)\"\n";
// A command that fails with this text tells, on the error output, that every command before it ran.
const char* const kReadyMark = "idle-bench-ready";

void writeAll(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t put = write(fd, text.data() + at, text.size() - at);
    if (put <= 0) throw std::runtime_error("the program stopped reading its input");
    at += static_cast<std::size_t>(put);
  }
}

// Reads the error output until `mark` shows, at most `limit`; answers what was read.
std::string readUntil(int fd, const std::string& mark, std::chrono::seconds limit) {
  std::string seen;
  const auto giveUp = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (seen.find(mark) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= giveUp) throw std::runtime_error("the program did not get there:\n" + seen);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) throw std::runtime_error("the program ended:\n" + seen);
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return seen;
}

// The process's CPU time and its threads' voluntary switches, from the kernel's accounts.
struct Accounts {
  double cpuSeconds = 0;
  double mainCpuSeconds = 0;
  long long wakeups = 0;
  long long mainWakeups = 0;
};

long long switchesOf(const fs::path& status) {
  std::ifstream in(status);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoll(line.substr(24));
  }
  return 0;
}

Accounts accountsOf(pid_t pid) {
  Accounts a;
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  clockid_t clock{};
  timespec used{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) {
    throw std::runtime_error("cannot read the CPU clock of " + std::to_string(pid));
  }
  a.cpuSeconds = static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
  // The main thread's time on a CPU in nanoseconds, the first field.
  std::ifstream mainStat(proc / "task" / std::to_string(pid) / "schedstat");
  long long mainNs = 0;
  if (!(mainStat >> mainNs)) throw std::runtime_error("cannot read " + (proc / "task").string());
  a.mainCpuSeconds = static_cast<double>(mainNs) * 1e-9;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator(proc / "task", ec)) {
    const long long n = switchesOf(task.path() / "status");
    a.wakeups += n;
    if (task.path().filename() == std::to_string(pid)) a.mainWakeups = n;
  }
  return a;
}

fs::path freshFolder() {
  const fs::path p = fs::temp_directory_path() / ("mz-idle-" + std::to_string(std::random_device{}()));
  fs::create_directories(p);
  return p;
}

// range(0): 0 the overview, 1 the customers tab with the chat line open; range(1): idle seconds.
void IdleProgram(benchmark::State& state) {
  const bool inbox = state.range(0) == 1;
  const auto idle = std::chrono::seconds(state.range(1));
  Accounts from, to;
  for (auto _ : state) {
    const fs::path work = freshFolder();
    try {
      Platform platform(work);
      auto env = platform.env;
      env["MZ_HOME"] = (work / "home").string();
      Child client = localprogram::spawn({MZ_CLIENT_PATH}, env, {.in = true, .err = true}, work / "client.log");
      writeAll(client.in, std::string(kSignIn) + (inbox ? kToInbox : "") + "expect " + kReadyMark + "\n");
      readUntil(client.err, kReadyMark, 120s);
      // The screen comes to rest after the last command (at most its settling's 5 s).
      std::this_thread::sleep_for(6s);
      from = accountsOf(client.pid);
      std::this_thread::sleep_for(idle);
      to = accountsOf(client.pid);
      writeAll(client.in, "quit\n");
      close(client.in);
      int status = 0;
      waitpid(client.pid, &status, 0);
      close(client.err);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
    std::error_code ec;
    fs::remove_all(work, ec);
  }
  const double seconds = static_cast<double>(idle.count());
  state.counters["cpu_s_per_min"] = (to.cpuSeconds - from.cpuSeconds) * 60.0 / seconds;
  state.counters["main_cpu_s_per_min"] = (to.mainCpuSeconds - from.mainCpuSeconds) * 60.0 / seconds;
  state.counters["wakeups_per_s"] = static_cast<double>(to.wakeups - from.wakeups) / seconds;
  state.counters["main_wakeups_per_s"] = static_cast<double>(to.mainWakeups - from.mainWakeups) / seconds;
  machine::note(state);
}

}  // namespace

BENCHMARK(IdleProgram)->ArgNames({"inbox", "seconds"})->Args({0, 60})->Args({1, 60})->Iterations(1)->Unit(benchmark::kSecond);
