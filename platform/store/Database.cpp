#include "platform/store/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace platform {

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)), cache_(std::move(other.cache_)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    cache_.clear();
    sqlite3_close(db_);
    db_ = std::exchange(other.db_, nullptr);
    cache_ = std::move(other.cache_);
  }
  return *this;
}

Database::~Database() {
  // Statements first: a connection with live statements does not close.
  cache_.clear();
  sqlite3_close(db_);
}

Error Database::error(const std::string& what) const {
  Error e(kStoreErrorDomain, db_ ? sqlite3_extended_errcode(db_) : SQLITE_ERROR, db_ ? sqlite3_errmsg(db_) : "no database");
  e.addContext(what);
  return e;
}

bool isStoreDamage(const Error& error) {
  if (error.domain != kStoreErrorDomain) return false;
  const auto primary = error.code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Result<Database> Database::open(const std::filesystem::path& path) {
  // SQLite creates a missing file readable by all, and its -wal and -shm files take the file's
  // mode: made here first, the store and its journals are the user's alone.
  if (int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
  Database db;
  const int rc = sqlite3_open_v2(path.c_str(), &db.db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    Error e = db.db_ ? db.error("open " + path.string()) : Error(kStoreErrorDomain, rc, sqlite3_errstr(rc));
    return e;
  }
  sqlite3_extended_result_codes(db.db_, 1);
  // Reading the schema makes SQLite look at the header: a damaged file fails here.
  MZ_TRY_VOID(db.exec("SELECT count(*) FROM sqlite_master"));
  // One connection per store file in the process: holding the file lock spares a lock round
  // trip on every statement.
  MZ_TRY_VOID(db.exec("PRAGMA locking_mode=EXCLUSIVE"));
  MZ_TRY_VOID(db.exec("PRAGMA journal_mode=WAL"));
  MZ_TRY_VOID(db.exec("PRAGMA synchronous=NORMAL"));
  MZ_TRY_VOID(db.exec("PRAGMA foreign_keys=OFF"));
  return db;
}

Result<void> Database::exec(const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    Error e(kStoreErrorDomain, rc, message ? message : sqlite3_errstr(rc));
    sqlite3_free(message);
    e.addContext(sql);
    return e;
  }
  return success();
}

Result<Statement> Database::prepare(const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    return error("prepare " + sql);
  }
  return Statement(db_, stmt);
}

Result<Statement*> Database::cached(const std::string& sql) {
  if (auto it = cache_.find(sql); it != cache_.end()) return it->second.get();
  MZ_TRY(Statement s, prepare(sql));
  auto owned = std::make_unique<Statement>(std::move(s));
  Statement* raw = owned.get();
  cache_.emplace(sql, std::move(owned));
  return raw;
}

Result<int> Database::userVersion() {
  MZ_TRY(Statement s, prepare("PRAGMA user_version"));
  MZ_TRY(bool row, s.step());
  return row ? static_cast<int>(s.columnInt(0)) : 0;
}

Result<void> Database::setUserVersion(int version) { return exec("PRAGMA user_version=" + std::to_string(version)); }

std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }

Result<Database::Transaction> Database::begin() {
  MZ_TRY_VOID(exec("BEGIN IMMEDIATE"));
  return Transaction(*this);
}

Database::Transaction::~Transaction() {
  if (db_) (void)db_->exec("ROLLBACK");
}

Result<void> Database::Transaction::commit() {
  auto r = db_->exec("COMMIT");
  if (r) db_ = nullptr;
  return r;
}

}  // namespace platform
