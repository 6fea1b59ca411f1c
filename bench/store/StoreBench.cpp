// The cache store against raw SQLite doing the same work: a list save of chat-message-like rows
// (match each row, insert the new ones, one transaction) and a fetch of one row by an indexed key.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "service/CoreDataManager.h"

namespace {

constexpr int kRows = 10000;
constexpr int kBigStore = 100000;

void registerEntity() {
  using platform::AttributeType;
  static const bool once = [] {
    auto r = CoreDataManager::registerEntity({"BenchMessage",
                                              {{"msg_id", AttributeType::String, true, true, {}},
                                               {"fans_id", AttributeType::Integer64, true, false, {}},
                                               {"msg_type", AttributeType::Integer32, true, false, {}},
                                               {"content", AttributeType::String, true, false, {}},
                                               {"created", AttributeType::Double, true, false, {}},
                                               {"is_read", AttributeType::Boolean, true, false, {}}},
                                              {}});
    if (!r) std::abort();
    return true;
  }();
  (void)once;
}

nlohmann::json row(int i) {
  return {{"msg_id", "m" + std::to_string(i)},
          {"fans_id", 1000000 + i % 97},
          {"msg_type", i % 5},
          {"content", "hello, this is message number " + std::to_string(i)},
          {"created", 1767225600.0 + i},
          {"is_read", i % 2 == 0}};
}

std::vector<nlohmann::json> rows(int n) {
  std::vector<nlohmann::json> out;
  for (int i = 0; i < n; ++i) out.push_back(row(i));
  return out;
}

// A fresh home, so every run starts from an empty store file.
std::filesystem::path freshHome() {
  static int n = 0;
  auto home = std::filesystem::temp_directory_path() / ("mz-store-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  platform::AppPaths::setHome(home);
  platform::resetAllSingletons();
  return home;
}

void saveThroughStore(const std::vector<nlohmann::json>& input) {
  bool failed = true;
  CoreDataManager::sharedInstance()->saveEntities(input, "BenchMessage", false, true,
                                                  [&](auto saved) { failed = !saved.ok(); });
  platform::DispatchQueue::drainAll();
  platform::RunLoop::main().runPending();  // the merge into the main context
  if (failed) std::abort();
}

void BM_StoreSaveEntities(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  registerEntity();
  const auto input = rows(kRows);
  for (auto _ : state) {
    state.PauseTiming();
    auto home = freshHome();
    CoreDataManager::sharedInstance();
    state.ResumeTiming();
    saveThroughStore(input);
    state.PauseTiming();
    platform::resetAllSingletons();
    std::filesystem::remove_all(home);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_StoreSaveEntities)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

struct RawDb {
  sqlite3* db = nullptr;
  explicit RawDb(const std::filesystem::path& path) {
    sqlite3_open(path.c_str(), &db);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    exec("CREATE TABLE IF NOT EXISTS m (pk INTEGER PRIMARY KEY, msg_id TEXT, fans_id INTEGER, msg_type INTEGER, content TEXT, "
         "created REAL, is_read INTEGER)");
    exec("CREATE INDEX IF NOT EXISTS m_msg_id ON m (msg_id)");
  }
  ~RawDb() { sqlite3_close(db); }
  void exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) std::abort();
    return s;
  }
};

void bindRow(sqlite3_stmt* s, int i, const std::string& id, const std::string& content) {
  sqlite3_bind_text(s, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 2, 1000000 + i % 97);
  sqlite3_bind_int(s, 3, i % 5);
  sqlite3_bind_text(s, 4, content.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_double(s, 5, 1767225600.0 + i);
  sqlite3_bind_int(s, 6, i % 2 == 0);
}

// The physical floor of the list save: per row a match on every column, then an insert.
void rawSave(RawDb& raw, int n, bool match) {
  sqlite3_stmt* find = raw.prepare(
      "SELECT pk FROM m WHERE msg_id IS ? AND fans_id IS ? AND msg_type IS ? AND content IS ? AND created IS ? AND is_read IS ?");
  sqlite3_stmt* insert = raw.prepare("INSERT INTO m (msg_id, fans_id, msg_type, content, created, is_read) VALUES (?, ?, ?, ?, ?, ?)");
  raw.exec("BEGIN IMMEDIATE");
  for (int i = 0; i < n; ++i) {
    const std::string id = "m" + std::to_string(i);
    const std::string content = "hello, this is message number " + std::to_string(i);
    if (match) {
      bindRow(find, i, id, content);
      const bool found = sqlite3_step(find) == SQLITE_ROW;
      sqlite3_reset(find);
      if (found) continue;
    }
    bindRow(insert, i, id, content);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  raw.exec("COMMIT");
  sqlite3_finalize(find);
  sqlite3_finalize(insert);
}

void BM_RawMatchAndInsert(benchmark::State& state) {
  const bool match = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto home = freshHome();
    {
      RawDb raw(home / "raw.sqlite");
      state.ResumeTiming();
      rawSave(raw, kRows, match);
      state.PauseTiming();
    }
    std::filesystem::remove_all(home);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawMatchAndInsert)->Arg(1)->Arg(0)->ArgName("match")->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_StoreFetchOneOf100k(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  registerEntity();
  auto home = freshHome();
  saveThroughStore(rows(kBigStore));
  auto manager = CoreDataManager::sharedInstance();
  std::mt19937 rng(7);
  for (auto _ : state) {
    const auto id = "m" + std::to_string(rng() % kBigStore);
    auto found = manager->fetchEntityWithName("BenchMessage", platform::Predicate::equal("msg_id", id), nullptr);
    if (!found || found->size() != 1) std::abort();
    benchmark::DoNotOptimize(found);
  }
  platform::resetAllSingletons();
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_StoreFetchOneOf100k)->Unit(benchmark::kMicrosecond);

void BM_RawFetchOneOf100k(benchmark::State& state) {
  auto home = freshHome();
  {
    RawDb raw(home / "raw.sqlite");
    rawSave(raw, kBigStore, false);
    sqlite3_stmt* find = raw.prepare("SELECT pk, msg_id, fans_id, msg_type, content, created, is_read FROM m WHERE msg_id IS ?");
    std::mt19937 rng(7);
    for (auto _ : state) {
      const auto id = "m" + std::to_string(rng() % kBigStore);
      sqlite3_bind_text(find, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      int n = 0;
      while (sqlite3_step(find) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(find, 4));
        ++n;
      }
      sqlite3_reset(find);
      if (n != 1) std::abort();
    }
    sqlite3_finalize(find);
  }
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_RawFetchOneOf100k)->Unit(benchmark::kMicrosecond);

}  // namespace
