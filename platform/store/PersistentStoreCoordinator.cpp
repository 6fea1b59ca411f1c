/*
 * Keeps the rows of a model's entities in one SQLite database. Opening migrates the file, then
 * swaps the database in under the mutex. The public reads and write take that mutex and call a
 * Locked counterpart; reads share one transaction, which stays open until a write takes it over
 * and ends it. In a recoverable store, damage met on the way moves the file aside and starts an
 * empty one. Prepared statements are held as plain pointers into the open database, so they must
 * be forgotten before it is replaced. generation_ counts writes and changes of database.
 */
#include "platform/store/PersistentStoreCoordinator.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

namespace platform {
namespace {

constexpr const char* kPrimaryKey = "\"Z_PK\"";

// Declared column types; they carry the attribute type across openings so a changed type shows.
const char* columnType(AttributeType t) {
  // SQLite keeps these words as written in the table's declaration and migrate compares them
  // literally, so rewording one makes it refuse files that already have such a column.
  switch (t) {
    case AttributeType::Integer16: return "INTEGER16";
    case AttributeType::Integer32: return "INTEGER32";
    case AttributeType::Integer64: return "INTEGER64";
    case AttributeType::Float: return "FLOAT";
    case AttributeType::Double: return "DOUBLE";
    case AttributeType::Boolean: return "BOOLEAN";
    case AttributeType::String: return "TEXT";
    case AttributeType::Date: return "TIMESTAMP";
    case AttributeType::Binary: return "BLOB";
  }
  return "BLOB";
}
constexpr const char* kLinkType = "INTEGER";

// Only the to-one side has a column. selectList, insertSql, readRow and the binding of inserts all
// rely on the order given here, the order of declaration. The pointers lead into the entity, which
// has to outlive them.
std::vector<const RelationshipDescription*> toOneLinks(const EntityDescription& e) {
  std::vector<const RelationshipDescription*> out;
  for (const auto& r : e.relationships) {
    if (!r.toMany) out.push_back(&r);
  }
  return out;
}

// Key first, then attributes, then links: readRow reads by position, so the two must change
// together.
std::string selectList(const EntityDescription& e) {
  std::string out = kPrimaryKey;
  for (const auto& a : e.attributes) out += ", " + quoteIdentifier(a.name);
  for (const auto* r : toOneLinks(e)) out += ", " + quoteIdentifier(r->name);
  return out;
}

Error noStore() { return Error(kStoreErrorDomain, 10, "the store is not open"); }

}  // namespace

Result<std::shared_ptr<PersistentStoreCoordinator>> PersistentStoreCoordinator::create(ManagedObjectModel model) {
  MZ_TRY_VOID(model.validate());
  return std::shared_ptr<PersistentStoreCoordinator>(new PersistentStoreCoordinator(std::move(model)));
}

bool PersistentStoreCoordinator::hasStore() const {
  std::lock_guard lock(mutex_);
  return db_.has_value();
}

std::filesystem::path PersistentStoreCoordinator::storePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

std::uint64_t PersistentStoreCoordinator::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

void PersistentStoreCoordinator::removePersistentStore() {
  std::lock_guard lock(mutex_);
  ++generation_;
  forgetStatements();
  db_.reset();
  transactionOpen_ = false;
  // The lock goes after the database is closed, so another instance cannot get in while this one
  // still has the file open.
  if (lockFd_ >= 0) ::close(std::exchange(lockFd_, -1));
}

PersistentStoreCoordinator::~PersistentStoreCoordinator() {
  db_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);
}

namespace {

// Transaction statements run once or twice per save: prepared once, not parsed each time.
Result<void> runCached(Database& db, const char* sql) {
  MZ_TRY(Statement * s, db.cached(sql));
  Statement::Use use(*s);
  return s->run();
}

}  // namespace

// Needs the mutex held and a database present. A plain BEGIN lets the reads that follow see one
// state of the file until writeLocked ends the transaction; later calls find the flag set and do
// nothing.
Result<void> PersistentStoreCoordinator::openReadTransaction() {
  if (transactionOpen_) return success();
  MZ_TRY_VOID(runCached(*db_, "BEGIN"));
  transactionOpen_ = true;
  return success();
}

Result<void> PersistentStoreCoordinator::addPersistentStore(const std::filesystem::path& path) {
  MZ_TRY_VOID(createDirectories(path.parent_path()));
  // Opening and migrating work on a local database without the mutex. If either fails, the store
  // in use so far stays as it was.
  MZ_TRY(Database db, Database::open(path));
  if (auto r = migrate(db); !r) {
    Error e = std::move(r).error();
    e.addContext("open store " + path.string());
    return e;
  }
  std::lock_guard lock(mutex_);
  ++generation_;
  forgetStatements();
  db_ = std::move(db);
  transactionOpen_ = false;
  path_ = path;
  return success();
}

Result<void> PersistentStoreCoordinator::addRecoverableStore(const std::filesystem::path& path) {
  MZ_TRY_VOID(createDirectories(path.parent_path()));
  {
    std::lock_guard lock(mutex_);
    if (lockFd_ < 0) {
      const auto lockPath = path.string() + ".lock";
      int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd < 0) return Error(kFileErrorDomain, errno, "cannot open " + lockPath + ": " + std::strerror(errno));
      // The lock is asked for without waiting, so a second instance gets kStoreInUse at once. The
      // descriptor is kept in lockFd_, as closing it would release the lock.
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close may change errno before the message is made.
        const int err = errno;
        ::close(fd);
        Error e(kStoreErrorDomain, kStoreInUse,
                err == EWOULDBLOCK ? "the store " + path.string() + " is in use by another instance of the program"
                                   : "cannot lock the store " + path.string() + ": " + std::strerror(err));
        return e;
      }
      lockFd_ = fd;
    }
    recoverable_ = true;
  }
  auto opened = addPersistentStore(path);
  if (opened) return opened;
  // Code 11 is what migrate returns when table and model do not fit. Any other failure goes back
  // to the caller with the file left in place.
  const Error& error = opened.error();
  // A model change that cannot be migrated leaves the cache as unusable as damage does.
  if (!isStoreDamage(error) && !(error.domain == kStoreErrorDomain && error.code == 11)) return opened;
  MZ_TRY(auto aside, setAside(path));
  logError("the cache store could not be opened and was set aside as " + aside.filename().string() + ": " +
           error.describe());
  // Tried once more on a path that is now free; a second failure is returned as it is.
  return addPersistentStore(path);
}

// The database must be closed before its files are renamed. The first free number is taken, so
// "a.db" becomes "a.db.damaged-1" and the next one "a.db.damaged-2". A number whose "-wal" file
// exists counts as taken too, so that an old journal is not paired with another database.
Result<std::filesystem::path> PersistentStoreCoordinator::setAside(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path aside;
  for (int n = 1;; ++n) {
    aside = path.string() + ".damaged-" + std::to_string(n);
    if (!std::filesystem::exists(aside, ec) && !std::filesystem::exists(aside.string() + "-wal", ec)) break;
  }
  // The journals go with the file: left behind, one could be replayed into the new store.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::filesystem::path from = path.string() + suffix;
    if (!std::filesystem::exists(from, ec)) continue;
    std::filesystem::rename(from, aside.string() + suffix, ec);
    if (ec) return Error(kFileErrorDomain, ec.value(), "cannot set aside " + from.string() + ": " + ec.message());
  }
  return aside;
}

template <class T>
Result<T> PersistentStoreCoordinator::watched(Result<T> r) {
  // Called with the mutex held, after the Locked method has returned, so no Statement::Use is left
  // on a statement of the database about to be closed. The caller still gets the error: the failed
  // call is not repeated, and the new store serves the calls after it.
  if (!r && recoverable_ && isStoreDamage(r.error())) recoverFromDamageLocked(r.error());
  return r;
}

// Closes the database before moving its files, then opens and migrates an empty one at the same
// path. If a step fails, db_ stays empty and later calls answer that the store is not open.
void PersistentStoreCoordinator::recoverFromDamageLocked(const Error& error) {
  if (!db_) return;
  ++generation_;
  forgetStatements();
  db_.reset();
  transactionOpen_ = false;
  auto aside = setAside(path_);
  if (!aside) {
    logError("the cache store is damaged and could not be set aside: " + aside.error().describe());
    return;
  }
  auto db = Database::open(path_);
  Result<void> ready = db ? migrate(*db) : Result<void>(db.error());
  if (!ready) {
    logError("the cache store is damaged (" + error.describe() + "), set aside as " + aside->filename().string() +
             ", and a new one could not be opened: " + ready.error().describe());
    return;
  }
  db_ = std::move(*db);
  logError("the cache store is damaged (" + error.describe() + "); set aside as " + aside->filename().string() +
           ", continuing with a new one");
}

Result<void> PersistentStoreCoordinator::migrate(Database& db) {
  const auto hash = static_cast<int>(model_.schemaHash());
  MZ_TRY(int version, db.userVersion());
  // An equal hash means the tables already fit the model, so the usual opening ends here without
  // looking at them.
  if (version == hash) return success();

  MZ_TRY(auto tx, db.begin());
  for (const auto& [name, entity] : model_.entities()) {
    const std::string table = quoteIdentifier(name);
    std::map<std::string, std::string> columns;
    {
      MZ_TRY(Statement info, db.prepare("PRAGMA table_info(" + table + ")"));
      for (;;) {
        MZ_TRY(bool row, info.step());
        if (!row) break;
        columns[info.columnText(1)] = info.columnText(2);
      }
    }
    // table_info gives no rows for a table that does not exist, so an empty map means it has to be
    // created. Otherwise missing columns are added; columns the model no longer names are left
    // alone.
    if (columns.empty()) {
      std::string sql = "CREATE TABLE " + table + " (" + kPrimaryKey + " INTEGER PRIMARY KEY";
      for (const auto& a : entity.attributes) sql += ", " + quoteIdentifier(a.name) + " " + columnType(a.type);
      for (const auto* r : toOneLinks(entity)) sql += ", " + quoteIdentifier(r->name) + " " + kLinkType;
      MZ_TRY_VOID(db.exec(sql + ")"));
    } else {
      if (!columns.count("Z_PK")) return Error(kStoreErrorDomain, 11, "table \"" + name + "\" is not one of ours");
      for (const auto& a : entity.attributes) {
        auto it = columns.find(a.name);
        if (it != columns.end()) {
          if (it->second != columnType(a.type)) {
            return Error(kStoreErrorDomain, 11, "\"" + name + "." + a.name + "\" is stored as " + it->second + ", the model says " + columnType(a.type));
          }
          continue;
        }
        // Rows already stored would have no value for the new column, and without a default there
        // is nothing to fill in.
        if (!a.optional && isNull(a.defaultValue)) {
          return Error(kStoreErrorDomain, 11, "new required attribute \"" + name + "." + a.name + "\" has no default");
        }
        MZ_TRY_VOID(db.exec("ALTER TABLE " + table + " ADD COLUMN " + quoteIdentifier(a.name) + " " + columnType(a.type)));
        if (!isNull(a.defaultValue)) {
          // ADD COLUMN leaves existing rows with NULL, so the default is written into them here.
          // The bound value is already in stored form, since addEntity coerced it.
          MZ_TRY(Statement fill, db.prepare("UPDATE " + table + " SET " + quoteIdentifier(a.name) + " = ?"));
          MZ_TRY_VOID(fill.bind(1, a.defaultValue));
          MZ_TRY_VOID(fill.run());
        }
      }
      for (const auto* r : toOneLinks(entity)) {
        auto it = columns.find(r->name);
        if (it == columns.end()) {
          MZ_TRY_VOID(db.exec("ALTER TABLE " + table + " ADD COLUMN " + quoteIdentifier(r->name) + " " + kLinkType));
        } else if (it->second != kLinkType) {
          return Error(kStoreErrorDomain, 11, "\"" + name + "." + r->name + "\" is stored as " + it->second + ", not a link");
        }
      }
    }
    for (const auto& a : entity.attributes) {
      if (a.unique) {
        // A file written before the value was unique may hold copies: the first row of each value
        // (the one a fetch by it has always found) stays, the later ones go.
        const auto column = quoteIdentifier(a.name);
        // If rows 3, 7 and 9 hold the same value, MIN keeps 3 and the other two are deleted. Rows
        // with NULL are exempt and all stay. This has to come before the unique index, which
        // cannot be built over copies.
        MZ_TRY(Statement copies, db.prepare("DELETE FROM " + table + " WHERE " + column + " IS NOT NULL AND " + kPrimaryKey +
                                            " NOT IN (SELECT MIN(" + kPrimaryKey + ") FROM " + table + " WHERE " + column +
                                            " IS NOT NULL GROUP BY " + column + ")"));
        MZ_TRY_VOID(copies.run());
        if (const auto removed = db.changes(); removed > 0) {
          logWarning("store: " + std::to_string(removed) + " later copies of a \"" + name + "." + a.name + "\" value removed");
        }
        // An attribute that was merely indexed before has a plain index under this name; the
        // unique one below takes over its work.
        MZ_TRY_VOID(db.exec("DROP INDEX IF EXISTS " + quoteIdentifier("Z_" + name + "_" + a.name)));
        MZ_TRY_VOID(db.exec("CREATE UNIQUE INDEX IF NOT EXISTS " + quoteIdentifier("Z_" + name + "_" + a.name + "_unique") +
                            " ON " + table + " (" + column + ")"));
        continue;
      }
      if (!a.indexed) continue;
      MZ_TRY_VOID(db.exec("CREATE INDEX IF NOT EXISTS " + quoteIdentifier("Z_" + name + "_" + a.name) + " ON " + table + " (" +
                          quoteIdentifier(a.name) + ")"));
    }
    for (const auto* r : toOneLinks(entity)) {
      MZ_TRY_VOID(db.exec("CREATE INDEX IF NOT EXISTS " + quoteIdentifier("Z_" + name + "_" + r->name) + " ON " + table + " (" +
                          quoteIdentifier(r->name) + ")"));
    }
    for (const auto& index : entity.indexes) {
      std::string indexName = "Z_" + name, columnList;
      for (const auto& a : index.attributes) {
        indexName += "_" + a;
        columnList += (columnList.empty() ? "" : ", ") + quoteIdentifier(a);
      }
      MZ_TRY_VOID(db.exec("CREATE INDEX IF NOT EXISTS " + quoteIdentifier(indexName) + " ON " + table + " (" + columnList + ")"));
    }
  }
  // Written last and inside the transaction, so the file carries the new hash only once all the
  // steps above have gone through.
  MZ_TRY_VOID(db.setUserVersion(hash));
  return tx.commit();
}

const std::string& PersistentStoreCoordinator::selectSql(const EntityDescription& e) {
  auto [it, added] = selectSql_.try_emplace(e.name);
  if (added) it->second = "SELECT " + selectList(e) + " FROM " + quoteIdentifier(e.name);
  return it->second;
}

const std::string& PersistentStoreCoordinator::insertSql(const EntityDescription& e) {
  auto [it, added] = insertSql_.try_emplace(e.name);
  if (!added) return it->second;
  std::string columns, marks;
  for (const auto& a : e.attributes) {
    columns += (columns.empty() ? "" : ", ") + quoteIdentifier(a.name);
    marks += marks.empty() ? "?" : ", ?";
  }
  for (const auto* r : toOneLinks(e)) {
    columns += (columns.empty() ? "" : ", ") + quoteIdentifier(r->name);
    marks += marks.empty() ? "?" : ", ?";
  }
  // SQL does not take an empty column list, so an entity with neither attributes nor to-one links
  // needs this form.
  it->second = columns.empty() ? "INSERT INTO " + quoteIdentifier(e.name) + " DEFAULT VALUES"
                               : "INSERT INTO " + quoteIdentifier(e.name) + " (" + columns + ") VALUES (" + marks + ")";
  return it->second;
}

// Column 0 is the key, so attribute i sits in column i + 1 and the links follow. With two
// attributes and one link, the link is column 3. A NULL link is kept as an empty entry, so each
// to-one name is present in the map.
PersistentStoreCoordinator::Row PersistentStoreCoordinator::readRow(const EntityDescription& e, Statement& s) const {
  Row row;
  row.pk = s.columnInt(0);
  row.values.resize(e.attributes.size());
  int c = 1;
  for (const auto& a : e.attributes) {
    s.readColumn(c, a.type, row.values[static_cast<std::size_t>(c - 1)]);
    ++c;
  }
  for (const auto* r : toOneLinks(e)) {
    std::optional<ObjectID> link;
    if (!s.columnIsNull(c)) link = ObjectID{r->destination, s.columnInt(c)};
    row.links.emplace(r->name, link);
    ++c;
  }
  return row;
}

void PersistentStoreCoordinator::forgetStatements() {
  fetchStatements_.clear();
  updateStatements_.clear();
  byKeyStatements_.clear();
  insertStatements_.clear();
}

// Finds or prepares the statement for a fetch of this shape: entity, predicate form, sorts and
// whether there is a limit. Values are not part of it; fetchRowsLocked binds them on each use.
// Entities are told apart by address, so callers must pass the same long-lived description each
// time.
Result<Statement*> PersistentStoreCoordinator::fetchStatement(const EntityDescription& e, const Predicate& resolved,
                                                              const std::vector<SortDescriptor>& sorts, bool limited) {
  std::size_t key = resolved.shapeHash() * 31 + std::hash<const void*>{}(&e);
  for (const auto& s : sorts) key = key * 31 + std::hash<std::string>{}(s.key) * 2 + (s.ascending ? 1 : 0);
  key = key * 2 + (limited ? 1 : 0);
  auto sameSorts = [&](const std::vector<SortDescriptor>& other) {
    return std::equal(sorts.begin(), sorts.end(), other.begin(), other.end(),
                      [](const auto& a, const auto& b) { return a.ascending == b.ascending && a.key == b.key; });
  };
  // Different shapes may share a hash, so each candidate is compared in full before its statement
  // is used.
  for (auto [it, end] = fetchStatements_.equal_range(key); it != end; ++it) {
    const auto& shape = it->second;
    if (shape.entity == &e && shape.limited == limited && sameSorts(shape.sorts) && shape.predicate.sameShape(resolved)) {
      return shape.statement;
    }
  }
  std::vector<StoreValue> unused;
  std::string sql = selectSql(e);
  sql += " WHERE ";
  sql += resolved.toSql(unused);
  sql += " ORDER BY ";
  for (const auto& s : sorts) {
    appendQuotedIdentifier(sql, s.key);
    sql += s.ascending ? " ASC, " : " DESC, ";
  }
  // The key comes last in each ordering, so rows equal in all sorts, or fetched without any, still
  // come in a fixed order.
  sql += kPrimaryKey;
  if (limited) sql += " LIMIT ?";
  MZ_TRY(Statement * statement, db_->cached(sql));
  fetchStatements_.emplace(key, FetchShape{&e, resolved, sorts, limited, statement});
  return statement;
}

// One statement for each set of changed attributes, with the key as the last parameter. At least
// one flag must be set, or the SET list would be empty; the callers see to that.
Result<Statement*> PersistentStoreCoordinator::updateStatement(const EntityDescription& e, const std::vector<bool>& changed) {
  auto [it, added] = updateStatements_.try_emplace({&e, changed}, nullptr);
  if (!added) return it->second;
  std::string sql = "UPDATE " + quoteIdentifier(e.name) + " SET ";
  bool first = true;
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (!changed[i]) continue;
    sql += (first ? "" : ", ") + quoteIdentifier(e.attributes[i].name) + " = ?";
    first = false;
  }
  auto prepared = db_->cached(sql + " WHERE " + kPrimaryKey + " = ?");
  if (!prepared) {
    // The empty entry made above has to go, or the next call would find it and return a null
    // statement.
    updateStatements_.erase(it);
    return prepared;
  }
  it->second = *prepared;
  return it->second;
}

Result<std::vector<PersistentStoreCoordinator::Row>> PersistentStoreCoordinator::fetchRows(
    const EntityDescription& e, const Predicate& resolved, const std::vector<SortDescriptor>& sorts,
    std::optional<std::size_t> limit) {
  std::lock_guard lock(mutex_);
  return watched(fetchRowsLocked(e, resolved, sorts, limit));
}

Result<std::vector<PersistentStoreCoordinator::Row>> PersistentStoreCoordinator::fetchRowsLocked(
    const EntityDescription& e, const Predicate& resolved, const std::vector<SortDescriptor>& sorts,
    std::optional<std::size_t> limit) {
  if (!db_) return noStore();
  MZ_TRY_VOID(openReadTransaction());
  MZ_TRY(Statement * s, fetchStatement(e, resolved, sorts, limit.has_value()));
  Statement::Use use(*s);
  // A member reused between fetches to save allocations. It holds pointers into the predicate,
  // which are good for this call only, hence the clear.
  auto& bindings = bindings_;
  bindings.clear();
  resolved.collectBindings(bindings);
  // The predicate outlives `use`, so its texts need not be copied.
  int p = 1;
  for (const auto* v : bindings) MZ_TRY_VOID(s->bindBorrowed(p++, *v));
  // The limit is the last mark in the SQL: with two predicate values bound as 1 and 2, p is now 3.
  if (limit) MZ_TRY_VOID(s->bind(p, static_cast<std::int64_t>(*limit)));
  std::vector<Row> rows;
  for (;;) {
    MZ_TRY(bool more, s->step());
    if (!more) break;
    rows.push_back(readRow(e, *s));
  }
  return rows;
}

Result<std::optional<PersistentStoreCoordinator::Row>> PersistentStoreCoordinator::fetchRow(const EntityDescription& e, std::int64_t pk) {
  std::lock_guard lock(mutex_);
  return watched(fetchRowLocked(e, pk));
}

Result<std::optional<PersistentStoreCoordinator::Row>> PersistentStoreCoordinator::fetchRowLocked(const EntityDescription& e,
                                                                                                 std::int64_t pk) {
  if (!db_) return noStore();
  MZ_TRY_VOID(openReadTransaction());
  auto& byKey = byKeyStatements_[&e];
  if (!byKey) {
    MZ_TRY(Statement * prepared, db_->cached(selectSql(e) + " WHERE " + kPrimaryKey + " = ?"));
    byKey = prepared;
  }
  Statement* s = byKey;
  Statement::Use use(*s);
  MZ_TRY_VOID(s->bind(1, pk));
  MZ_TRY(bool found, s->step());
  // A missing row is an empty result, not an error.
  if (!found) return std::optional<Row>();
  return std::optional<Row>(readRow(e, *s));
}

Result<std::vector<std::int64_t>> PersistentStoreCoordinator::fetchLinkedKeys(const EntityDescription& e, const std::string& link,
                                                                              std::int64_t pk) {
  std::lock_guard lock(mutex_);
  return watched(fetchLinkedKeysLocked(e, link, pk));
}

Result<std::vector<std::int64_t>> PersistentStoreCoordinator::fetchLinkedKeysLocked(const EntityDescription& e,
                                                                                    const std::string& link, std::int64_t pk) {
  if (!db_) return noStore();
  MZ_TRY_VOID(openReadTransaction());
  // Finds the rows of e whose link column holds pk, which is how a to-many side is read. migrate
  // puts an index on each link column, so this need not scan the table.
  MZ_TRY(Statement * s, db_->cached(std::string("SELECT ") + kPrimaryKey + " FROM " + quoteIdentifier(e.name) + " WHERE " +
                                    quoteIdentifier(link) + " = ? ORDER BY " + kPrimaryKey));
  Statement::Use use(*s);
  MZ_TRY_VOID(s->bind(1, pk));
  std::vector<std::int64_t> out;
  for (;;) {
    MZ_TRY(bool more, s->step());
    if (!more) break;
    out.push_back(s->columnInt(0));
  }
  return out;
}

Result<PersistentStoreCoordinator::PermanentKeys> PersistentStoreCoordinator::write(const ChangeSet& changes,
                                                                                  std::uint64_t* generation) {
  std::lock_guard lock(mutex_);
  // Counted whether or not it lands: a failed write may have gone part of the way.
  ++generation_;
  auto written = watched(writeLocked(changes));
  // Read after watched, which may have raised the count again. If a write takes it from 5 to 6 and
  // recovery then replaces the store, the caller gets 7.
  if (generation) *generation = generation_;
  return written;
}

Result<PersistentStoreCoordinator::PermanentKeys> PersistentStoreCoordinator::writeLocked(const ChangeSet& changes) {
  if (!db_) return noStore();
  // The save's own transaction: the open read transaction becomes it, or a new one starts. Either
  // way it ends here, committed or rolled back.
  if (!transactionOpen_) MZ_TRY_VOID(runCached(*db_, "BEGIN IMMEDIATE"));
  // Cleared before any work, so whichever way the write ends, the next read begins a new
  // transaction.
  transactionOpen_ = false;
  auto written = writeInTransaction(changes);
  if (!written) {
    (void)db_->exec("ROLLBACK");
    return written;
  }
  // A failed COMMIT can leave the transaction open in SQLite, so it is rolled back explicitly and
  // the error of the COMMIT is the one returned.
  if (auto committed = runCached(*db_, "COMMIT"); !committed) {
    (void)db_->exec("ROLLBACK");
    return std::move(committed).error();
  }
  return written;
}

// Runs in a fixed order: deletions, inserts, links between new rows, updates. By the time updates
// are written, each insert has its permanent key, so an updated object can link to a new one.
Result<PersistentStoreCoordinator::PermanentKeys> PersistentStoreCoordinator::writeInTransaction(const ChangeSet& changes) {
  PermanentKeys written;
  auto& permanent = written.keys;
  permanent.reserve(changes.inserted.size());
  // Looks up temporary keys by number alone, so they must be unique across all entities of the
  // change set. A temporary key not known yet gives NULL.
  auto linkValue = [&](const std::optional<ObjectID>& link) -> StoreValue {
    if (!link) return std::monostate{};
    if (!link->isTemporary()) return link->pk;
    auto it = permanent.find(link->pk);
    return it == permanent.end() ? StoreValue() : StoreValue(it->second);
  };

  // Deletions first, so a row deleted and a new one inserted in one save never meet.
  for (const auto& id : changes.deleted) {
    MZ_TRY(Statement * s, db_->cached("DELETE FROM " + quoteIdentifier(id.entity) + " WHERE " + kPrimaryKey + " = ?"));
    Statement::Use use(*s);
    MZ_TRY_VOID(s->bind(1, id.pk));
    MZ_TRY_VOID(s->run());
  }
  struct Fixup {
    const Change* change;
    std::int64_t pk;
  };
  std::vector<Fixup> fixups;
  // The stored row that already holds an insert's unique value, if any: the insert merges into it.
  auto holder = [&](const Change& c) -> Result<std::optional<std::int64_t>> {
    const auto& attributes = c.entity->attributes;
    // Unique attributes are tried in order and the first row found wins. Rows inserted earlier in
    // this save are found too: if two inserts share a value and the first became row 12, the
    // second merges into row 12.
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      if (!attributes[i].unique || isNull((*c.values)[i])) continue;
      MZ_TRY(Statement * s, db_->cached("SELECT " + std::string(kPrimaryKey) + " FROM " + quoteIdentifier(c.entity->name) +
                                        " WHERE " + quoteIdentifier(attributes[i].name) + " = ? LIMIT 1"));
      Statement::Use use(*s);
      MZ_TRY_VOID(s->bindBorrowed(1, (*c.values)[i]));
      MZ_TRY(bool found, s->step());
      if (found) return std::optional<std::int64_t>(s->columnInt(0));
    }
    return std::optional<std::int64_t>();
  };
  for (const auto& c : changes.inserted) {
    const auto& e = *c.entity;
    MZ_TRY(auto stored, holder(c));
    if (stored) {
      // The insert's values where it has one; the stored row keeps the rest.
      std::vector<bool> present(c.values->size());
      for (std::size_t i = 0; i < present.size(); ++i) present[i] = !isNull((*c.values)[i]);
      if (std::find(present.begin(), present.end(), true) != present.end()) {
        MZ_TRY(Statement * s, updateStatement(e, present));
        Statement::Use use(*s);
        int p = 1;
        for (std::size_t i = 0; i < present.size(); ++i) {
          if (present[i]) MZ_TRY_VOID(s->bindBorrowed(p++, (*c.values)[i]));
        }
        MZ_TRY_VOID(s->bind(p, *stored));
        MZ_TRY_VOID(s->run());
      }
      // Several temporary keys may lead to the same row this way. The list of merged keys tells
      // the caller which inserts became a row that was already there.
      permanent[c.pk] = *stored;
      written.merged.push_back(c.pk);
      if (!toOneLinks(e).empty()) fixups.push_back({&c, *stored});
      continue;
    }
    const auto links = toOneLinks(e);
    auto& insert = insertStatements_[&e];
    if (!insert) {
      MZ_TRY(Statement * prepared, db_->cached(insertSql(e)));
      insert = prepared;
    }
    Statement* s = insert;
    Statement::Use use(*s);
    int p = 1;
    // The saving context's objects hold these values until the write is over.
    for (const auto& v : *c.values) MZ_TRY_VOID(s->bindBorrowed(p++, v));
    bool needsFixup = false;
    for (const auto* r : links) {
      auto it = c.links->find(r->name);
      const std::optional<ObjectID> link = it == c.links->end() ? std::nullopt : it->second;
      // If A links to B and B is inserted later, A is first stored with NULL. Say A becomes row 10
      // and B row 11: the fixup then sets A's link to 11.
      needsFixup |= link && link->isTemporary();
      MZ_TRY_VOID(s->bind(p++, linkValue(link)));
    }
    MZ_TRY_VOID(s->run());
    permanent[c.pk] = db_->lastInsertRowId();
    if (needsFixup) fixups.push_back({&c, db_->lastInsertRowId()});
  }
  // Links between objects inserted together are known only once all have keys.
  auto writeLinks = [&](const Change& c, std::int64_t pk) -> Result<void> {
    for (const auto& [name, link] : *c.links) {
      MZ_TRY(Statement * s, db_->cached("UPDATE " + quoteIdentifier(c.entity->name) + " SET " + quoteIdentifier(name) +
                                        " = ? WHERE " + kPrimaryKey + " = ?"));
      Statement::Use use(*s);
      MZ_TRY_VOID(s->bind(1, linkValue(link)));
      MZ_TRY_VOID(s->bind(2, pk));
      MZ_TRY_VOID(s->run());
    }
    return success();
  };
  for (const auto& f : fixups) MZ_TRY_VOID(writeLinks(*f.change, f.pk));
  for (const auto& c : changes.updated) {
    const auto& changed = *c.changed;
    // A change of links alone sets no attribute flag. The attribute update is then skipped, as it
    // would have nothing to set, and writeLinks does the rest.
    if (std::find(changed.begin(), changed.end(), true) != changed.end()) {
      MZ_TRY(Statement * s, updateStatement(*c.entity, changed));
      Statement::Use use(*s);
      int p = 1;
      for (std::size_t i = 0; i < changed.size(); ++i) {
        if (changed[i]) MZ_TRY_VOID(s->bindBorrowed(p++, (*c.values)[i]));
      }
      MZ_TRY_VOID(s->bind(p, c.pk));
      MZ_TRY_VOID(s->run());
    }
    MZ_TRY_VOID(writeLinks(c, c.pk));
  }
  return written;
}

}  // namespace platform
