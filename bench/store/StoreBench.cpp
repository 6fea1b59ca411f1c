// The cache store against raw SQLite doing the same work: a list save of chat-message-like rows
// (match each row, insert the new ones, one transaction) and a fetch of one row by an indexed key.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "service/CoreDataManager.h"

namespace {

constexpr int kRows = 10000;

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

// A row's content; with `sharing`, every row has the same one. It is the rows' first key (the
// keys are in name order), as an admin id or an empty avatar is for conversations.
std::string contentOf(int i, bool sharing) { return sharing ? std::string() : "hello, this is message number " + std::to_string(i); }

nlohmann::json row(int i, bool sharing = false) {
  return {{"msg_id", "m" + std::to_string(i)},
          {"fans_id", 1000000 + i % 97},
          {"msg_type", i % 5},
          {"content", contentOf(i, sharing)},
          {"created", 1767225600.0 + i},
          {"is_read", i % 2 == 0}};
}

std::vector<nlohmann::json> rows(int n, bool sharing = false) {
  std::vector<nlohmann::json> out;
  for (int i = 0; i < n; ++i) out.push_back(row(i, sharing));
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
void rawSave(RawDb& raw, int n, bool match, bool sharing = false) {
  sqlite3_stmt* find = raw.prepare(
      "SELECT pk FROM m WHERE msg_id IS ? AND fans_id IS ? AND msg_type IS ? AND content IS ? AND created IS ? AND is_read IS ?");
  sqlite3_stmt* insert = raw.prepare("INSERT INTO m (msg_id, fans_id, msg_type, content, created, is_read) VALUES (?, ?, ?, ?, ?, ?)");
  raw.exec("BEGIN IMMEDIATE");
  for (int i = 0; i < n; ++i) {
    const std::string id = "m" + std::to_string(i);
    const std::string content = contentOf(i, sharing);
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

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Time column: `CoreDataManager::saveEntities` of 10,000 new rows into an empty store, from the call
// to the merge of its did-save notification into the main context. `reference_ms`: the raw match and
// insert of the same rows in the same iteration; `ratio`: store / reference. `held:1` saves into a
// store already holding another row of the entity, so the stored rows the list may match are read
// (one read per run of rows) before each row is matched in memory. `held:2` saves the list again
// over its own stored rows, every row matched and none inserted, against the raw match of the
// same rows in a file already holding them.
void listSaveAgainstRaw(benchmark::State& state, std::int64_t held, bool sharing) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  registerEntity();
  const auto input = rows(kRows, sharing);
  double store = 0, reference = 0;
  for (auto _ : state) {
    auto home = freshHome();
    CoreDataManager::sharedInstance();
    if (held == 1) saveThroughStore({row(kRows)});
    if (held == 2) saveThroughStore(input);
    auto start = Clock::now();
    saveThroughStore(input);
    const double saved = secondsSince(start);
    platform::resetAllSingletons();
    {
      RawDb raw(home / "raw.sqlite");
      if (held == 2) rawSave(raw, kRows, true, sharing);
      start = Clock::now();
      rawSave(raw, kRows, true, sharing);
      reference += secondsSince(start);
    }
    std::filesystem::remove_all(home);
    state.SetIterationTime(saved);
    store += saved;
  }
  state.counters["reference_ms"] = benchmark::Counter(reference * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = reference > 0 ? store / reference : 0;
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ListSaveAgainstRaw(benchmark::State& state) { listSaveAgainstRaw(state, state.range(0), false); }
BENCHMARK(BM_ListSaveAgainstRaw)->ArgName("held")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same into an empty store with every row sharing its first value (the content): the list's
// rows are matched against one another in memory, and none may be compared with all the others.
void BM_ListSaveSharingTheFirstValue(benchmark::State& state) { listSaveAgainstRaw(state, 0, true); }
BENCHMARK(BM_ListSaveSharingTheFirstValue)->UseManualTime()->Unit(benchmark::kMillisecond);

// Stored rows m0.. written raw into the store's own table (made by the store), as a list save of
// a million rows would hold them all in memory at once.
void fillRaw(const std::filesystem::path& file, int n) {
  sqlite3* db = nullptr;
  auto exec = [&](const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  };
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "INSERT INTO BenchMessage (msg_id, fans_id, msg_type, content, created, is_read) VALUES (?, ?, ?, ?, ?, ?)",
                         -1, &insert, nullptr) != SQLITE_OK) {
    std::abort();
  }
  exec("BEGIN IMMEDIATE");
  for (int i = 0; i < n; ++i) {
    bindRow(insert, i, "m" + std::to_string(i), contentOf(i, false));
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  exec("COMMIT");
  exec("PRAGMA wal_checkpoint(TRUNCATE)");
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// Time column: `fetchEntityWithName` on the main context, equality on the indexed id, one row out of
// the argument's count (a random id each time), giving the object. `reference_us`: the same SELECT
// through one prepared statement on a copy of the file, every column read, in the same iteration.
void BM_FetchOneAgainstRaw(benchmark::State& state) {
  const int stored = static_cast<int>(state.range(0));
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  registerEntity();
  auto home = freshHome();
  // The store makes its file and table; the rows go in beside it.
  const auto file = CoreDataManager::sharedInstance()->applicationDocumentsDirectory() / CoreDataManager::kStoreFileName;
  CoreDataManager::sharedInstance()->managedObjectContext();
  platform::resetAllSingletons();
  fillRaw(file, stored);
  std::filesystem::copy_file(file, home / "reference.sqlite");
  auto manager = CoreDataManager::sharedInstance();
  RawDb raw(home / "reference.sqlite");
  sqlite3_stmt* find = raw.prepare("SELECT Z_PK, msg_id, fans_id, msg_type, content, created, is_read FROM BenchMessage WHERE msg_id = ?");
  std::mt19937 rng(7);
  double store = 0, reference = 0;
  for (auto _ : state) {
    const auto id = "m" + std::to_string(rng() % stored);
    auto start = Clock::now();
    auto found = manager->fetchEntityWithName("BenchMessage", platform::Predicate::equal("msg_id", id), nullptr);
    const double fetched = secondsSince(start);
    if (!found || found->size() != 1) std::abort();
    benchmark::DoNotOptimize(found);
    start = Clock::now();
    sqlite3_bind_text(find, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    int n = 0;
    while (sqlite3_step(find) == SQLITE_ROW) {
      for (int c = 0; c < 7; ++c) benchmark::DoNotOptimize(sqlite3_column_text(find, c));
      ++n;
    }
    sqlite3_reset(find);
    reference += secondsSince(start);
    if (n != 1) std::abort();
    state.SetIterationTime(fetched);
    store += fetched;
  }
  sqlite3_finalize(find);
  state.counters["reference_us"] = benchmark::Counter(reference * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = reference > 0 ? store / reference : 0;
  manager.reset();
  platform::resetAllSingletons();
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_FetchOneAgainstRaw)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
