// The program's peak resident memory, run as a person runs it against the local platform: the bare
// start (the guide, then quit) as the reference, every tab opened once, and a conversation's pushed
// chat lines (sent through the platform's control entry while the customers tab shows). Each run's
// peak is the kernel's count for the finished process (wait4's ru_maxrss).
#include <benchmark/benchmark.h>

#include <curl/curl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/LocalProgram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using localprogram::Child;
using localprogram::Platform;

using localprogram::kSignIn;

std::string lineText(long n) { return "第" + std::to_string(n) + "条"; }

std::size_t keep(char* data, std::size_t size, std::size_t n, void* into) {
  static_cast<std::string*>(into)->append(data, size * n);
  return size * n;
}

// A buyer's lines through the control entry, over one kept connection; waits until the first is
// pushed (the program's chat socket is up).
void pushLines(const std::string& control, long count) {
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, (control + "/buyer-message").c_str());
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  std::string reply;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
  for (long n = 1; n <= count; ++n) {
    const std::string body = nlohmann::json{{"buyer", 501}, {"text", lineText(n)}}.dump();
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.c_str());
    for (int attempt = 0;; ++attempt) {
      reply.clear();
      if (curl_easy_perform(curl) != CURLE_OK) throw std::runtime_error("the control entry did not answer");
      const auto answer = nlohmann::json::parse(reply, nullptr, false);
      if (n > 1 || answer.value("pushed", false)) break;
      if (attempt > 600) throw std::runtime_error("the program's chat socket never came up");
      std::this_thread::sleep_for(100ms);
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

struct Run {
  double peakMB = 0;
  double seconds = 0;
};

// The program on a script with a fresh home; `whileRunning` runs beside it.
Run runProgram(const Platform& platform, const std::string& script, const std::function<void()>& whileRunning) {
  const fs::path home = platform.work / ("home-" + std::to_string(std::random_device{}()));
  const fs::path file = platform.work / "script.txt";
  std::ofstream(file) << script;
  auto env = platform.env;
  env["MZ_HOME"] = home.string();
  const auto start = std::chrono::steady_clock::now();
  Child child = localprogram::spawn({MZ_CLIENT_PATH, "--script", file.string()}, env, {.out = true}, platform.work / "client.log");
  std::thread driver;
  std::string failure;
  if (whileRunning) {
    driver = std::thread([&] {
      try {
        whileRunning();
      } catch (const std::exception& e) {
        failure = e.what();
      }
    });
  }
  std::string seen;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(child.out, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<std::size_t>(got));
    if (seen.size() > (1 << 20)) seen.erase(0, seen.size() - (1 << 16));
  }
  close(child.out);
  int status = 0;
  rusage usage{};
  wait4(child.pid, &status, 0, &usage);
  if (driver.joinable()) driver.join();
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  if (!failure.empty()) throw std::runtime_error(failure);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("the program's script failed:\n" + seen.substr(seen.size() > 2000 ? seen.size() - 2000 : 0));
  }
  return run;
}

fs::path freshFolder() {
  const fs::path p = fs::temp_directory_path() / ("mz-memory-" + std::to_string(std::random_device{}()));
  fs::create_directories(p);
  return p;
}

// The bare start beside every tab opened once, and beside a conversation's pushed lines. One run
// of each per repetition.
void PeakResidentMemory(benchmark::State& state) {
  const long lines = state.range(0);
  Run bare, tabs, pushed;
  for (auto _ : state) {
    const fs::path work = freshFolder();
    try {
      Platform platform(work);
      bare = runProgram(platform, "wait until 注册\nquit\n", nullptr);
      tabs = runProgram(platform,
                        std::string(kSignIn) +
                            "tap 客户\nwait until \"客户 *]\"\n"
                            "tap 营销\nwait until \"营销 *]\"\n"
                            "tap 更多\nwait until \"更多 *]\"\n"
                            "tap 店铺\nwait until \"店铺 *]\"\nquit\n",
                        nullptr);
      if (lines > 0) {
        const std::string control = platform.env.at("MZ_LOCAL_PLATFORM_URL");
        pushed = runProgram(platform,
                            std::string(kSignIn) + "tap 客户\nwait until \"客户 *]\"\nwait until 陈小姐\n" +
                                "wait until " + lineText(lines) + " 3600\nquit\n",
                            [control, lines] { pushLines(control, lines); });
      }
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
    }
    std::error_code ec;
    fs::remove_all(work, ec);
  }
  state.counters["start_mb"] = bare.peakMB;
  state.counters["tabs_mb"] = tabs.peakMB;
  state.counters["tabs_ratio"] = bare.peakMB > 0 ? tabs.peakMB / bare.peakMB : 0;
  if (lines > 0) {
    state.counters["lines_mb"] = pushed.peakMB;
    state.counters["lines_ratio"] = bare.peakMB > 0 ? pushed.peakMB / bare.peakMB : 0;
    state.counters["lines_s"] = pushed.seconds;
  }
}

}  // namespace

BENCHMARK(PeakResidentMemory)->ArgName("lines")->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);
