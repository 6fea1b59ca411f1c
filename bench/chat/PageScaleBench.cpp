// The newest page of a conversation whose 1,000 messages are the oldest of the store, at 1k, 100k
// and 1M stored messages, beside raw SQLite running the same query on a copy of the same file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

#include "bench/support/Machine.h"
#include "chat/CoreDataManagerMessage.h"
#include "chat/MZChatStartup.h"
#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "service/CoreDataManager.h"

namespace {

constexpr int kConversation = 1000;
constexpr int kCustomers = 1000;

void settle() {
  for (;;) {
    platform::DispatchQueue::drainAll();
    if (platform::RunLoop::main().runPending() == 0) return;
  }
}

void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

void openStore() {
  platform::resetAllSingletons();
  MZChatStartup::configure();
  CoreDataManager::sharedInstance()->managedObjectContext();
}

// Stored messages: "uid-1" holds ids 1..1000, the other customers every later id. Written with raw
// SQLite into the store's own table (made by the store), as filling a 1M store through it takes minutes.
void fill(const std::filesystem::path& file, int stored) {
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), db);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO MZChat (m_id, uid, team_id, created_time, content, message_type, transmit, "
                           "coherence) VALUES (?, ?, 0, ?, ?, 'text', ?, 0)",
                           -1, &insert, nullptr),
        db);
  for (int id = 1; id <= stored; ++id) {
    const std::string uid = id <= kConversation ? "uid-1" : "uid-" + std::to_string(2 + id % kCustomers);
    const std::string content = "消息 " + std::to_string(id);
    sqlite3_bind_int64(insert, 1, id);
    sqlite3_bind_text(insert, 2, uid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 3, 1767225600 + id);
    sqlite3_bind_text(insert, 4, content.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, id % 2 ? "in" : "out", -1, SQLITE_STATIC);
    check(sqlite3_step(insert), db);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  check(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

// A home whose store holds `stored` messages, and a copy of the store file for the reference; removed
// when the program ends.
struct FilledHome {
  std::filesystem::path path;
  explicit FilledHome(int stored) {
    path = std::filesystem::temp_directory_path() /
           ("mz-page-bench-" + std::to_string(::getpid()) + "-" + std::to_string(stored));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    platform::AppPaths::setHome(path);
    openStore();
    const auto file = CoreDataManager::sharedInstance()->applicationDocumentsDirectory() / CoreDataManager::kStoreFileName;
    platform::resetAllSingletons();
    fill(file, stored);
    std::filesystem::copy_file(file, path / "reference.sqlite");
  }
  ~FilledHome() { std::filesystem::remove_all(path); }
};

// The reference: the page's query through one prepared statement, every column read.
class RawPage {
 public:
  explicit RawPage(const std::filesystem::path& file) {
    check(sqlite3_open(file.c_str(), &db_), db_);
    check(sqlite3_prepare_v2(db_,
                             "SELECT * FROM MZChat WHERE team_id = ? AND uid = ? ORDER BY m_id DESC, created_time DESC "
                             "LIMIT 20",
                             -1, &page_, nullptr),
          db_);
  }
  ~RawPage() {
    sqlite3_finalize(page_);
    sqlite3_close(db_);
  }
  int read() {
    sqlite3_bind_int64(page_, 1, 0);
    sqlite3_bind_text(page_, 2, "uid-1", -1, SQLITE_STATIC);
    int rows = 0;
    while (sqlite3_step(page_) == SQLITE_ROW) {
      for (int c = 0, n = sqlite3_column_count(page_); c < n; ++c) benchmark::DoNotOptimize(sqlite3_column_text(page_, c));
      ++rows;
    }
    sqlite3_reset(page_);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* page_ = nullptr;
};

// Time column: the store's page (a background context, the fetch, chat rows, the answer on the main
// loop); `reference_us` the raw query in the same iteration, `ratio` store / reference.
void BM_NewestPageOfTheOldestConversation(benchmark::State& state) {
  platform::RunLoop::main().reset(std::make_shared<platform::SystemClock>());
  // Filled once per size: the benchmark function runs several times to settle its iteration count.
  static std::map<std::int64_t, std::unique_ptr<FilledHome>> filled;
  auto& home = filled[state.range(0)];
  if (!home) home = std::make_unique<FilledHome>(static_cast<int>(state.range(0)));
  platform::AppPaths::setHome(home->path);
  openStore();
  const auto copy = home->path / "reference.sqlite";
  RawPage raw(copy);

  std::size_t rows = 0;
  int rawRows = 0;
  double store = 0, reference = 0;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto start = Clock::now();
    CoreDataManagerMessage::readHistoryMessagesConcurrencyWithOffset(
        0, 20, "uid-1", {[&](auto page) { rows = page ? page->data.size() : 0; }, "bench read"});
    settle();
    const auto middle = Clock::now();
    rawRows = raw.read();
    const auto end = Clock::now();
    const double seconds = std::chrono::duration<double>(middle - start).count();
    state.SetIterationTime(seconds);
    store += seconds;
    reference += std::chrono::duration<double>(end - middle).count();
  }
  if (rows != 20 || rawRows != 20) state.SkipWithError("the page is not full");
  state.counters["reference_us"] = benchmark::Counter(reference * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = reference > 0 ? store / reference : 0;
  machine::note(state);
  platform::resetAllSingletons();
}
BENCHMARK(BM_NewestPageOfTheOldestConversation)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
