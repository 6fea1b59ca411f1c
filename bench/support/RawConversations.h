#pragma once

// The SQL work the program does for pushed messages' conversation, in raw SQLite: the floor the
// chat roads are measured against. The conversation's row is read by its uid (every column, as the
// store reads a row into its object), then only the columns whose value the messages change are
// written, through an update prepared once for each set of columns, as the store keeps them; a
// conversation not stored yet is inserted. Transactions are the caller's.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rawstore {

inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// The store's own mode (`platform/store/Database.cpp`): the file held locked by its one connection,
// committed to its log without a sync at each commit.
inline void useStoreMode(sqlite3* db) {
  for (const char* pragma :
       {"PRAGMA locking_mode=EXCLUSIVE", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF"}) {
    check(sqlite3_exec(db, pragma, nullptr, nullptr, nullptr), db);
  }
}

// The unread count: the stored one and `more`.
struct MoreUnread {
  std::int64_t more = 1;
};
using Value = std::variant<std::int64_t, std::string, MoreUnread>;
// A message's values for its conversation's columns, always in the same order for one
// `Conversations`.
using Values = std::vector<std::pair<const char*, Value>>;

class Conversations {
 public:
  explicit Conversations(sqlite3* db) : db_(db) {
    check(sqlite3_prepare_v2(db_, "SELECT * FROM UserMessage WHERE uid = ?", -1, &read_, nullptr), db_);
  }
  Conversations(const Conversations&) = delete;
  Conversations& operator=(const Conversations&) = delete;
  ~Conversations() {
    for (auto& [columns, statement] : updates_) sqlite3_finalize(statement);
    sqlite3_finalize(insert_);
    sqlite3_finalize(read_);
  }

  // Writes `pushed` into the conversation `uid`; answers the columns written.
  std::size_t write(const std::string& uid, const Values& pushed) {
    sqlite3_bind_text(read_, 1, uid.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(read_) != SQLITE_ROW) {
      sqlite3_reset(read_);
      return insert(uid, pushed);
    }
    // The row's columns matched with the values once, by name: the store matches them by place.
    if (places_.empty()) {
      for (int c = 0, n = sqlite3_column_count(read_); c < n; ++c) {
        const std::string_view name = sqlite3_column_name(read_, c);
        if (name == "Z_PK") key_ = c;
        for (std::size_t v = 0; v < pushed.size(); ++v) {
          if (name == pushed[v].first) places_.emplace_back(c, v);
        }
      }
    }
    std::uint64_t changed = 0;
    std::int64_t unread = 0;
    for (const auto& [c, v] : places_) {
      const Value& value = pushed[v].second;
      if (const auto* more = std::get_if<MoreUnread>(&value)) {
        unread = sqlite3_column_int64(read_, c) + more->more;
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(read_, c));
        if (stored && *text == stored) continue;
      } else if (sqlite3_column_type(read_, c) == SQLITE_INTEGER && sqlite3_column_int64(read_, c) == std::get<std::int64_t>(value)) {
        continue;
      }
      changed |= std::uint64_t{1} << v;
    }
    const sqlite3_int64 key = sqlite3_column_int64(read_, key_);
    sqlite3_reset(read_);
    if (changed == 0) return 0;
    sqlite3_stmt*& update = updates_[changed];
    if (!update) {
      std::string sql = "UPDATE UserMessage SET ";
      for (std::size_t v = 0; v < pushed.size(); ++v) {
        if (changed >> v & 1) sql += std::string(sql.back() == ' ' ? "" : ", ") + pushed[v].first + " = ?";
      }
      sql += " WHERE Z_PK = ?";
      check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &update, nullptr), db_);
    }
    int at = 1;
    std::size_t written = 0;
    for (std::size_t v = 0; v < pushed.size(); ++v) {
      if (!(changed >> v & 1)) continue;
      bind(update, at++, pushed[v].second, unread);
      ++written;
    }
    sqlite3_bind_int64(update, at, key);
    check(sqlite3_step(update), db_);
    sqlite3_reset(update);
    return written;
  }

 private:
  std::size_t insert(const std::string& uid, const Values& pushed) {
    if (!insert_) {
      std::string columns = "uid", places = "?";
      for (const auto& [name, value] : pushed) {
        columns += std::string(", ") + name;
        places += ", ?";
      }
      const std::string sql = "INSERT INTO UserMessage (" + columns + ") VALUES (" + places + ")";
      check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert_, nullptr), db_);
    }
    sqlite3_bind_text(insert_, 1, uid.c_str(), -1, SQLITE_STATIC);
    int at = 2;
    for (const auto& [name, value] : pushed) {
      const auto* more = std::get_if<MoreUnread>(&value);
      bind(insert_, at++, value, more ? more->more : 0);
    }
    check(sqlite3_step(insert_), db_);
    sqlite3_reset(insert_);
    return pushed.size() + 1;
  }
  static void bind(sqlite3_stmt* statement, int at, const Value& value, std::int64_t unread) {
    if (std::holds_alternative<MoreUnread>(value)) sqlite3_bind_int64(statement, at, unread);
    else if (const auto* text = std::get_if<std::string>(&value)) sqlite3_bind_text(statement, at, text->c_str(), -1, SQLITE_STATIC);
    else sqlite3_bind_int64(statement, at, std::get<std::int64_t>(value));
  }

  sqlite3* db_;
  sqlite3_stmt* read_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  int key_ = 0;
  std::vector<std::pair<int, std::size_t>> places_;  // the read's column, the value's place
  std::map<std::uint64_t, sqlite3_stmt*> updates_;    // by the set of values written
};

}  // namespace rawstore
