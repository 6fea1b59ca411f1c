// The chat road without a network: pushed lines parsed and routed through the dispatcher into the
// chat store, and the newest page of a long stored conversation.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include <nlohmann/json.hpp>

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

constexpr int kLines = 100000;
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

// Pushed message lines as the server writes them, spread over `customers` conversations.
std::vector<std::string> pushedLines(int customers) {
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    const nlohmann::json body = {{"info_type", "message"}, {"m_id", i + 1}, {"mp_id", 1}, {"fans_id", i % customers},
                                 {"uid", "uid-" + std::to_string(i % customers)}, {"external_id", 0},
                                 {"register_type", "weixin"}, {"admin_id", 0}, {"is_autoreply", 0}, {"is_star", 0},
                                 {"created_time", 1767225600 + i}, {"nickname", "顾客"}, {"content", "你好，请问有货吗？"},
                                 {"message_type", "text"}, {"resource_url", ""}, {"memo", ""}, {"transmit", "in"},
                                 {"manager_id", 0}};
    lines.push_back(nlohmann::json{{"reqType", 5}, {"status", 0}, {"user_mid", i + 1}, {"body", body.dump()}}.dump());
  }
  return lines;
}

void BM_RoutePushedLines(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  const auto lines = pushedLines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto home = freshHome();
    auto client = std::make_shared<MZIMMobFX>();
    auto manager = std::make_shared<MZSocketManager>();
    client->delegate = manager;
    state.ResumeTiming();
    for (const auto& line : lines) client->handleLine(line);
    settle();
    state.PauseTiming();
    manager.reset();
    platform::resetAllSingletons();
    std::filesystem::remove_all(home);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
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
  platform::resetAllSingletons();
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_NewestPageOfALongConversation)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
