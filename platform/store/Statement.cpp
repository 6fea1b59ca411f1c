/*
 * Wraps a prepared SQLite statement: values go in through bind or bindBorrowed, step moves from
 * row to row, and the column readers copy the current row's values out. Binding turns a boolean
 * into 0 or 1 and a date into Unix seconds, and readColumn turns them back when given the
 * attribute's type. A failed bind or step comes back as an error carrying the statement's SQL. A
 * Use points at its Statement, so it must end before that Statement is moved from or destroyed.
 */
#include "platform/store/Statement.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  // Self-assignment would finalise the handle and then keep the dead pointer.
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

// Finalising null does nothing, so a default-built or moved-from Statement is destroyed without
// effect.
Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Use::~Use() {
  // Resetting rewinds the statement but keeps its bound values; clearing then drops them,
  // including pointers bindBorrowed left to values that may be gone by the next use.
  sqlite3_reset(s_->stmt_);
  sqlite3_clear_bindings(s_->stmt_);
}

Error Statement::error(std::string_view what) const {
  // The code and message are the connection's latest, so they must be read before another call on
  // the same connection replaces them.
  Error e(kStoreErrorDomain, sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
  e.addContext(std::string(what) + " (" + sql() + ")");
  return e;
}

Result<void> Statement::bind(int position, const StoreValue& value) { return bind(position, value, true); }
Result<void> Statement::bindBorrowed(int position, const StoreValue& value) { return bind(position, value, false); }

Result<void> Statement::bind(int position, const StoreValue& value, bool copy) {
  struct Binder {
    sqlite3_stmt* s;
    int p;
    sqlite3_destructor_type keep;
    int operator()(std::monostate) const { return sqlite3_bind_null(s, p); }
    int operator()(bool b) const { return sqlite3_bind_int64(s, p, b ? 1 : 0); }
    int operator()(std::int64_t i) const { return sqlite3_bind_int64(s, p, i); }
    int operator()(double d) const { return sqlite3_bind_double(s, p, d); }
    int operator()(const std::string& t) const {
      return sqlite3_bind_text64(s, p, t.data(), t.size(), keep, SQLITE_UTF8);
    }
    int operator()(TimePoint t) const { return sqlite3_bind_double(s, p, toUnixSeconds(t)); }
    int operator()(const Blob& b) const {
      // A zero-length blob must still be a blob, not null.
      return b.bytes.empty() ? sqlite3_bind_zeroblob(s, p, 0)
                             : sqlite3_bind_blob64(s, p, b.bytes.data(), b.bytes.size(), keep);
    }
  };
  // SQLITE_TRANSIENT makes SQLite take its own copy during the call; SQLITE_STATIC makes it keep
  // the caller's pointer.
  if (std::visit(Binder{stmt_, position, copy ? SQLITE_TRANSIENT : SQLITE_STATIC}, value) != SQLITE_OK) return error("bind");
  return success();
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return error("step");
}

Result<void> Statement::run() {
  // Any rows are stepped over unread, and the first error ends the loop.
  for (;;) {
    MZ_TRY(bool more, step());
    if (!more) return success();
  }
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }
bool Statement::columnIsNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
std::int64_t Statement::columnInt(int c) const { return sqlite3_column_int64(stmt_, c); }
double Statement::columnDouble(int c) const { return sqlite3_column_double(stmt_, c); }

std::string Statement::columnText(int c) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
  // The length is asked for after the text, because fetching the text may convert the value and
  // change its size. Building from pointer and length keeps embedded zero bytes.
  const int n = sqlite3_column_bytes(stmt_, c);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

Blob Statement::columnBlob(int c) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, c));
  const int n = sqlite3_column_bytes(stmt_, c);
  // SQLite gives a null pointer for a zero-length blob as well as for null; both become an empty
  // Blob, and columnIsNull tells them apart.
  return Blob{p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>()};
}

void Statement::readColumn(int c, AttributeType type, StoreValue& out) const {
  // A column's value read through sqlite3_value is not guarded by the connection's mutex; the store
  // uses each connection from one thread at a time.
  sqlite3_value* v = sqlite3_column_value(stmt_, c);
  // Null is settled before the switch, as the numeric reads would turn it into 0.
  if (sqlite3_value_type(v) == SQLITE_NULL) {
    out = std::monostate{};
    return;
  }
  // The attribute's type, not the stored one, picks the conversion: a stored 1 becomes true for
  // Boolean, 1 for Integer64 and 1.0 for Double.
  switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64: out.emplace<std::int64_t>(sqlite3_value_int64(v)); break;
    case AttributeType::Float:
    case AttributeType::Double: out.emplace<double>(sqlite3_value_double(v)); break;
    case AttributeType::Boolean: out.emplace<bool>(sqlite3_value_int64(v) != 0); break;
    case AttributeType::String: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
      const int n = sqlite3_value_bytes(v);
      if (p) {
        out.emplace<std::string>(p, static_cast<std::size_t>(n));
      } else {
        out.emplace<std::string>();
      }
      break;
    }
    case AttributeType::Date: out = fromUnixSeconds(sqlite3_value_double(v)); break;
    case AttributeType::Binary: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      const int n = sqlite3_value_bytes(v);
      out = Blob{p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>()};
      break;
    }
  }
}

std::string Statement::sql() const {
  // Without a handle, as after a move, the text is empty.
  const char* s = stmt_ ? sqlite3_sql(stmt_) : nullptr;
  return s ? s : "";
}

}  // namespace platform
