#pragma once

// A burst of pushed chat lines as the server writes them, and its reference: the work the program
// does for them. Shared by the chat and the inbox benchmarks.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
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

#include "bench/support/Machine.h"
#include "bench/support/RawConversations.h"
#include "chat/MZChatLine.h"
#include "chat/MZIMMobFX.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "service/CoreDataManager.h"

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

// The reference: the work the program does for the burst and no more, in two parts measured
// apart. The parse: each line read by the parser the socket client uses (`MZChatLine`), into the
// message it hands on. The store: raw SQLite writing the same rows into the program's own
// conversation table (its schema taken from the run's store), each line's SQL work as the program
// does it (`rawstore::Conversations`: the row read, the columns the messages change written, or the
// row inserted), in the store's mode, a transaction per turn of lines.
struct Reference {
  double parseSeconds = 0;
  double storeSeconds = 0;
  double linesPerSecond() const { return kLines / (parseSeconds + storeSeconds); }
};

// What the program makes of a line's message for its conversation's row; `setLine` puts in what
// changes from one line to the next.
inline rawstore::Values lineValues() {
  return {{"m_id", std::int64_t{0}},
          {"fans_id", std::int64_t{0}},
          {"external_id", std::int64_t{0}},
          {"created_time", std::int64_t{0}},
          {"nickname", std::string("顾客")},
          {"content", std::string("你好，请问有货吗？")},
          {"message_type", std::string("text")},
          {"register_type", std::string("weixin")},
          {"fans_type", std::int64_t{1}},
          {"comment", std::string()},
          {"type", std::string()},
          {"admin_id", std::int64_t{-1}},
          {"is_new", std::int64_t{0}},
          {"message_unread_count", rawstore::MoreUnread{}}};
}
// Line `i`, the last of `lines` lines of its conversation in one batch.
inline void setLine(rawstore::Values& values, int i, int customers, std::int64_t lines) {
  values[0].second = std::int64_t{i + 1};
  values[1].second = std::int64_t{i % customers};
  values[3].second = std::int64_t{1767225600 + i};
  values[13].second = rawstore::MoreUnread{lines};
}

template <typename Lines>
double parseSeconds(const Lines& lines) {
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto line = MZChatLine::parseServerLine(lines[i]);
    if (!line || !line->message) {
      std::fprintf(stderr, "line %zu is no message\n", i);
      std::abort();
    }
    benchmark::DoNotOptimize(line);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double storeSeconds(int customers, const std::filesystem::path& store, const std::filesystem::path& file) {
  std::vector<std::string> schema;
  {
    sqlite3* from = nullptr;
    rawstore::check(sqlite3_open_v2(store.c_str(), &from, SQLITE_OPEN_READONLY, nullptr), from);
    sqlite3_stmt* read = nullptr;
    rawstore::check(sqlite3_prepare_v2(from, "SELECT sql FROM sqlite_master WHERE tbl_name = 'UserMessage' AND sql IS NOT NULL ORDER BY type DESC",
                                       -1, &read, nullptr),
                    from);
    while (sqlite3_step(read) == SQLITE_ROW) schema.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
    sqlite3_finalize(read);
    sqlite3_close(from);
  }
  if (schema.empty()) {
    std::fprintf(stderr, "the store holds no conversation table\n");
    std::abort();
  }
  sqlite3* db = nullptr;
  rawstore::check(sqlite3_open(file.c_str(), &db), db);
  rawstore::useStoreMode(db);
  for (const auto& sql : schema) rawstore::check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
  double took = 0;
  {
    rawstore::Conversations conversations(db);
    auto values = lineValues();
    // A turn's lines are one batch: each conversation's row read once and written once with the
    // batch's last message and count, as the dispatcher saves a batch.
    struct Pending {
      int customer;
      int last;
      std::int64_t lines;
    };
    std::vector<Pending> batch;
    std::string uid;
    const auto start = std::chrono::steady_clock::now();
    for (int first = 0; first < kLines; first += static_cast<int>(kLinesPerTurn)) {
      const int end = std::min(kLines, first + static_cast<int>(kLinesPerTurn));
      batch.clear();
      for (int i = first; i < end; ++i) {
        const int customer = i % customers;
        auto it = std::find_if(batch.begin(), batch.end(), [&](const Pending& p) { return p.customer == customer; });
        if (it == batch.end()) batch.push_back({customer, i, 1});
        else it->last = i, ++it->lines;
      }
      rawstore::check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
      for (const auto& p : batch) {
        uid = "uid-" + std::to_string(p.customer);
        setLine(values, p.last, customers, p.lines);
        conversations.write(uid, values);
      }
      rawstore::check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  sqlite3_close(db);
  return took;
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
template <typename Lines>
Reference referenceAfter(int customers, const std::filesystem::path& home, const Lines& lines) {
  const auto store = CoreDataManager::sharedInstance()->applicationDocumentsDirectory() / CoreDataManager::kStoreFileName;
  platform::resetAllSingletons();
  Reference reference;
  reference.parseSeconds = parseSeconds(lines);
  reference.storeSeconds = storeSeconds(customers, store, home / "raw.sqlite");
  std::filesystem::remove_all(home);
  return reference;
}

// The reference's lines a second, whole and each part.
inline void noteReference(benchmark::State& state, const Reference& reference) {
  state.counters["reference_lines_per_s"] = reference.linesPerSecond();
  state.counters["parse_lines_per_s"] = kLines / reference.parseSeconds;
  state.counters["raw_lines_per_s"] = kLines / reference.storeSeconds;
}

// The lines a second of the run and of the reference, and their ratio (the run's time over the
// reference's).
inline void report(benchmark::State& state, double linesPerSecond, const Reference& reference) {
  state.counters["lines_per_s"] = linesPerSecond;
  noteReference(state, reference);
  state.counters["ratio"] = reference.linesPerSecond() / linesPerSecond;
  state.SetItemsProcessed(state.iterations() * kLines);
  machine::note(state);
}

}  // namespace chatburst
