#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Result.h"
#include "platform/store/Statement.h"

struct sqlite3;

namespace platform {

// Whether a store error means the file itself is damaged (corrupt pages, not a database). A full
// disk, an I/O error, a lock or a refused permission is not damage: the file may be fine.
bool isStoreDamage(const Error& error);

// One SQLite connection. Move-only; closed when destroyed. Not thread-safe: its owner serialises use.
class Database {
 public:
  Database() = default;
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Opens (creating when missing) and reads the header, so a file that is not a database fails
  // here rather than at the first query.
  static Result<Database> open(const std::filesystem::path& path);

  bool isOpen() const { return db_ != nullptr; }
  Result<void> exec(const std::string& sql);
  Result<Statement> prepare(const std::string& sql);
  // The statement for this SQL text, prepared on first use and kept for the connection's life.
  Result<Statement*> cached(const std::string& sql);

  Result<int> userVersion();
  Result<void> setUserVersion(int version);
  std::int64_t lastInsertRowId() const;
  int changes() const;

  // Begins a write transaction; rolls back when destroyed uncommitted.
  class Transaction {
   public:
    explicit Transaction(Database& db) : db_(&db) {}
    Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction();
    Result<void> commit();

   private:
    Database* db_;
  };
  Result<Transaction> begin();

 private:
  Error error(const std::string& what) const;
  sqlite3* db_ = nullptr;
  // Destroyed before the connection closes (declared after db_).
  std::map<std::string, std::unique_ptr<Statement>> cache_;
};

}  // namespace platform
