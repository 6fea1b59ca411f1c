// The chat road without a network: pushed lines parsed and routed through the dispatcher into the
// chat store, and the newest page of a long stored conversation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "bench/support/ChatBurst.h"
#include "chat/CoreDataManagerMessage.h"
#include "chat/MZChatStartup.h"
#include "chat/MZIMMobFX.h"
#include "chat/MZSocketManager.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "service/CoreDataManager.h"

namespace {

using chatburst::kLines;
constexpr int kStored = 100000;

std::filesystem::path freshHome() {
  static int n = 0;
  auto home = std::filesystem::temp_directory_path() / ("mz-chat-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  platform::AppPaths::setHome(home);
  platform::resetAllSingletons();
  MZChatStartup::configure();
  CoreDataManager::sharedInstance();
  return home;
}

void settle() {
  for (;;) {
    platform::DispatchQueue::drainAll();
    if (platform::RunLoop::main().runPending() == 0) return;
  }
}

// The process's peak resident memory since the last reset, in MB (VmHWM; writing 5 to clear_refs
// resets it).
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double memoryMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
  }
  return 0;
}

void BM_RoutePushedLines(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  const int customers = static_cast<int>(state.range(0));
  // Held once as they come over the wire, one buffer of lines: the process's peak is the program's
  // and the burst's bytes, not a string object and an allocation for each line.
  const chatburst::HeldLines lines(customers);
  double linesPerSecond = 0;
  chatburst::Reference reference;
  double peak = 0;
  double before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto home = freshHome();
    auto client = std::make_shared<MZIMMobFX>();
    auto manager = std::make_shared<MZSocketManager>();
    client->setDelegate(manager);
    resetPeakMemory();
    before = memoryMb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    // The socket hands lines over in main-loop turns (a read holds many lines); between turns the
    // loop runs what was posted to it, as it does between reads.
    chatburst::handOver(*client, lines);
    settle();
    state.PauseTiming();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    linesPerSecond = kLines / took.count();
    peak = memoryMb("VmHWM:");
    manager.reset();
    reference = chatburst::referenceAfter(customers, home, lines);
    state.ResumeTiming();
  }
  chatburst::report(state, linesPerSecond, reference);
  // The process at its peak, and before the first line (the 100,000 lines themselves included).
  state.counters["peak_mb"] = peak;
  state.counters["start_mb"] = before;
  state.counters["lines_mb"] = static_cast<double>(lines.wire()->capacity()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_RoutePushedLines)->Arg(1)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NewestPageOfALongConversation(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  auto home = freshHome();
  std::optional<MZMessageStatus> status;
  for (int top = kStored; top > 0; top -= 1000) {
    std::vector<MZSocketMessageModel> page;
    for (int id = top; id > top - 1000; --id) {
      MZSocketMessageModel row;
      row.uid = "uid-1";
      row.m_id = id;
      row.created_time = 1767225600 + id;
      row.content = "消息 " + std::to_string(id);
      row.message_type = "text";
      row.transmit = id % 2 ? "in" : "out";
      page.push_back(std::move(row));
    }
    CoreDataManagerMessage::saveMessageArray(page, status, {[&](platform::Result<MZMessageStatus> s) {
                                                              if (s) status = *s;
                                                            },
                                                            "bench page"});
    settle();
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    CoreDataManagerMessage::readHistoryMessagesConcurrencyWithOffset(
        0, 20, "uid-1", {[&](auto page) { rows = page ? page->data.size() : 0; }, "bench read"});
    settle();
  }
  if (rows != 20) state.SkipWithError("the page is not full");
  machine::note(state);
  platform::resetAllSingletons();
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_NewestPageOfALongConversation)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
