#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/StoreValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// One prepared statement. Move-only; finalised when destroyed. Prepared once and reused: a
// Statement::Use resets it and clears its bindings when the use ends, whatever happened.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  class Use {
   public:
    explicit Use(Statement& s) : s_(&s) {}
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    ~Use();

   private:
    Statement* s_;
  };

  // Positions start at 1, as SQLite counts them.
  Result<void> bind(int position, const StoreValue& value);
  // The same without copying text or bytes: the value must outlive this use of the statement.
  Result<void> bindBorrowed(int position, const StoreValue& value);
  // True while a row is ready to read; false once the statement is done.
  Result<bool> step();
  Result<void> run();  // steps to the end

  int columnCount() const;
  bool columnIsNull(int column) const;
  std::int64_t columnInt(int column) const;
  double columnDouble(int column) const;
  std::string columnText(int column) const;
  Blob columnBlob(int column) const;
  // The column as an attribute of `type` stores it, or null: the column is looked up once, not
  // once for its type and again for its value.
  void readColumn(int column, AttributeType type, StoreValue& out) const;

  std::string sql() const;

 private:
  Error error(std::string_view what) const;
  Result<void> bind(int position, const StoreValue& value, bool copy);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace platform
