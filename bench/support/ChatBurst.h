#pragma once

// A burst of pushed chat lines as the server writes them, and its physical reference: raw SQLite
// doing each line's store work. Shared by the chat and the inbox benchmarks.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/MZIMMobFX.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"

namespace chatburst {

inline constexpr int kLines = 100000;
// The socket hands lines over in main-loop turns of this many (a read holds many lines).
inline constexpr std::size_t kLinesPerTurn = 64;

// Pushed message line `i` of a burst as the server writes it (without its CR LF), over `customers`
// conversations.
inline std::string pushedLine(int i, int customers) {
  const nlohmann::json body = {{"info_type", "message"}, {"m_id", i + 1}, {"mp_id", 1}, {"fans_id", i % customers},
                               {"uid", "uid-" + std::to_string(i % customers)}, {"external_id", 0},
                               {"register_type", "weixin"}, {"admin_id", 0}, {"is_autoreply", 0}, {"is_star", 0},
                               {"created_time", 1767225600 + i}, {"nickname", "顾客"}, {"content", "你好，请问有货吗？"},
                               {"message_type", "text"}, {"resource_url", ""}, {"memo", ""}, {"transmit", "in"},
                               {"manager_id", 0}};
  return nlohmann::json{{"reqType", 5}, {"status", 0}, {"user_mid", i + 1}, {"body", body.dump()}}.dump();
}

// The burst's lines, each a string of its own.
inline std::vector<std::string> pushedLines(int customers) {
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) lines.push_back(pushedLine(i, customers));
  return lines;
}

// The burst's lines held once, as they go over the wire: every line with its CR LF, one after
// another in one buffer, which a chat server on loopback writes as it is (no copy of its own).
class HeldLines {
 public:
  explicit HeldLines(int customers) {
    auto bytes = std::make_shared<std::string>();
    starts_.reserve(kLines + 1);
    for (int i = 0; i < kLines; ++i) {
      starts_.push_back(static_cast<std::uint32_t>(bytes->size()));
      *bytes += pushedLine(i, customers);
      *bytes += "\r\n";
    }
    starts_.push_back(static_cast<std::uint32_t>(bytes->size()));
    bytes->shrink_to_fit();
    bytes_ = std::move(bytes);
  }
  std::size_t size() const { return starts_.size() - 1; }
  // Line `i` without its CR LF.
  std::string_view operator[](std::size_t i) const {
    return std::string_view(*bytes_).substr(starts_[i], starts_[i + 1] - starts_[i] - 2);
  }
  const std::shared_ptr<const std::string>& wire() const { return bytes_; }

 private:
  std::shared_ptr<const std::string> bytes_;
  std::vector<std::uint32_t> starts_;  // where each line starts, and the end
};

inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// The physical reference: raw SQLite doing each line's store work (read the conversation row by
// its indexed uid, then update its count and last message or insert it) through prepared
// statements, with the store's pragmas and a transaction per 64 lines, as the dispatcher batches.
inline double rawLinesPerSecond(int customers, const std::filesystem::path& file) {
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

// Hands the lines to the socket client in main-loop turns, the loop running what was posted to it
// between turns, as it does between socket reads.
template <typename Lines>
void handOver(MZIMMobFX& client, const Lines& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    client.handleLine(lines[i]);
    if (i % kLinesPerTurn == kLinesPerTurn - 1) platform::RunLoop::main().runPending();
  }
}

// Lets the run's store go, measures the reference beside it and removes the run's folder.
inline double referenceAfter(int customers, const std::filesystem::path& home) {
  platform::resetAllSingletons();
  const double reference = rawLinesPerSecond(customers, home / "raw.sqlite");
  std::filesystem::remove_all(home);
  return reference;
}

// The lines a second of the run and of the reference, and their ratio (reference / run).
inline void report(benchmark::State& state, double linesPerSecond, double reference) {
  state.counters["lines_per_s"] = linesPerSecond;
  state.counters["raw_lines_per_s"] = reference;
  state.counters["ratio"] = reference / linesPerSecond;
  state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace chatburst
