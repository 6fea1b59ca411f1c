// The chat road without a network: pushed lines parsed and routed through the dispatcher into the
// chat store, and the newest page of a long stored conversation.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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
constexpr std::size_t kLinesPerTurn = 64;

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

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// The physical reference: raw SQLite doing each line's store work (read the conversation row by
// its indexed uid, then update its count and last message or insert it) through prepared
// statements, with the store's pragmas and a transaction per 64 lines, as the dispatcher batches.
double rawLinesPerSecond(int customers, const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), db);
  for (const char* sql : {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                          "CREATE TABLE rows (pk INTEGER PRIMARY KEY, uid TEXT, m_id INTEGER, content TEXT, created_time "
                          "INTEGER, nickname TEXT, message_unread_count INTEGER)",
                          "CREATE INDEX rows_uid ON rows (uid)"}) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db);
  }
  sqlite3_stmt* select = nullptr;
  sqlite3_stmt* update = nullptr;
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT pk, message_unread_count FROM rows WHERE uid = ? LIMIT 1", -1, &select, nullptr), db);
  check(sqlite3_prepare_v2(db, "UPDATE rows SET m_id = ?, content = ?, created_time = ?, nickname = ?, message_unread_count = ? WHERE pk = ?",
                           -1, &update, nullptr),
        db);
  check(sqlite3_prepare_v2(db, "INSERT INTO rows (uid, m_id, content, created_time, nickname, message_unread_count) VALUES (?, ?, ?, ?, ?, 1)",
                           -1, &insert, nullptr),
        db);
  const std::string content = "你好，请问有货吗？";
  const std::string nickname = "顾客";
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLines; ++i) {
    if (i % 64 == 0) check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    const auto uid = "uid-" + std::to_string(i % customers);
    sqlite3_bind_text(select, 1, uid.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(select) == SQLITE_ROW) {
      const auto pk = sqlite3_column_int64(select, 0);
      const auto count = sqlite3_column_int64(select, 1);
      sqlite3_reset(select);
      sqlite3_bind_int64(update, 1, i + 1);
      sqlite3_bind_text(update, 2, content.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(update, 3, 1767225600 + i);
      sqlite3_bind_text(update, 4, nickname.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(update, 5, count + 1);
      sqlite3_bind_int64(update, 6, pk);
      check(sqlite3_step(update), db);
      sqlite3_reset(update);
    } else {
      sqlite3_reset(select);
      sqlite3_bind_text(insert, 1, uid.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 2, i + 1);
      sqlite3_bind_text(insert, 3, content.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 4, 1767225600 + i);
      sqlite3_bind_text(insert, 5, nickname.c_str(), -1, SQLITE_STATIC);
      check(sqlite3_step(insert), db);
      sqlite3_reset(insert);
    }
    if (i % 64 == 63 || i + 1 == kLines) check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  for (auto* s : {select, update, insert}) sqlite3_finalize(s);
  sqlite3_close(db);
  return kLines / took.count();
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
  const auto lines = pushedLines(customers);
  double linesPerSecond = 0;
  double reference = 0;
  double peak = 0;
  double before = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto home = freshHome();
    auto client = std::make_shared<MZIMMobFX>();
    auto manager = std::make_shared<MZSocketManager>();
    client->delegate = manager;
    resetPeakMemory();
    before = memoryMb("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    // The socket hands lines over in main-loop turns (a read holds many lines); between turns the
    // loop runs what was posted to it, as it does between reads.
    for (std::size_t i = 0; i < lines.size(); ++i) {
      client->handleLine(lines[i]);
      if (i % kLinesPerTurn == kLinesPerTurn - 1) platform::RunLoop::main().runPending();
    }
    settle();
    state.PauseTiming();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    linesPerSecond = kLines / took.count();
    peak = memoryMb("VmHWM:");
    manager.reset();
    platform::resetAllSingletons();
    reference = rawLinesPerSecond(customers, home / "raw.sqlite");
    std::filesystem::remove_all(home);
    state.ResumeTiming();
  }
  state.counters["lines_per_s"] = linesPerSecond;
  state.counters["raw_lines_per_s"] = reference;
  state.counters["ratio"] = reference / linesPerSecond;
  // The process at its peak, and before the first line (the 100,000 lines themselves included).
  state.counters["peak_mb"] = peak;
  state.counters["start_mb"] = before;
  double bytes = 0;
  for (const auto& line : lines) bytes += static_cast<double>(line.capacity());
  state.counters["lines_mb"] = bytes / (1024.0 * 1024.0);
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
