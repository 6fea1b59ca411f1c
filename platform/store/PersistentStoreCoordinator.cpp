#include "platform/store/PersistentStoreCoordinator.h"

#include <sqlite3.h>

#include <algorithm>

namespace platform {
namespace {

constexpr const char* kPrimaryKey = "\"Z_PK\"";

// Declared column types; they carry the attribute type across openings so a changed type shows.
const char* columnType(AttributeType t) {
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

std::vector<const RelationshipDescription*> toOneLinks(const EntityDescription& e) {
  std::vector<const RelationshipDescription*> out;
  for (const auto& r : e.relationships) {
    if (!r.toMany) out.push_back(&r);
  }
  return out;
}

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

void PersistentStoreCoordinator::removePersistentStore() {
  std::lock_guard lock(mutex_);
  db_.reset();
  transactionOpen_ = false;
}

Result<void> PersistentStoreCoordinator::openReadTransaction() {
  if (transactionOpen_) return success();
  MZ_TRY_VOID(db_->exec("BEGIN"));
  transactionOpen_ = true;
  return success();
}

Result<void> PersistentStoreCoordinator::addPersistentStore(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  MZ_TRY(Database db, Database::open(path));
  if (auto r = migrate(db); !r) {
    Error e = std::move(r).error();
    e.addContext("open store " + path.string());
    return e;
  }
  std::lock_guard lock(mutex_);
  db_ = std::move(db);
  transactionOpen_ = false;
  path_ = path;
  return success();
}

Result<void> PersistentStoreCoordinator::migrate(Database& db) {
  const auto hash = static_cast<int>(model_.schemaHash());
  MZ_TRY(int version, db.userVersion());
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
        if (!a.optional && isNull(a.defaultValue)) {
          return Error(kStoreErrorDomain, 11, "new required attribute \"" + name + "." + a.name + "\" has no default");
        }
        MZ_TRY_VOID(db.exec("ALTER TABLE " + table + " ADD COLUMN " + quoteIdentifier(a.name) + " " + columnType(a.type)));
        if (!isNull(a.defaultValue)) {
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
  it->second = columns.empty() ? "INSERT INTO " + quoteIdentifier(e.name) + " DEFAULT VALUES"
                               : "INSERT INTO " + quoteIdentifier(e.name) + " (" + columns + ") VALUES (" + marks + ")";
  return it->second;
}

PersistentStoreCoordinator::Row PersistentStoreCoordinator::readRow(const EntityDescription& e, Statement& s) const {
  Row row;
  row.pk = s.columnInt(0);
  int c = 1;
  for (const auto& a : e.attributes) {
    StoreValue v;
    if (!s.columnIsNull(c)) {
      switch (a.type) {
        case AttributeType::Integer16:
        case AttributeType::Integer32:
        case AttributeType::Integer64: v = s.columnInt(c); break;
        case AttributeType::Float:
        case AttributeType::Double: v = s.columnDouble(c); break;
        case AttributeType::Boolean: v = s.columnInt(c) != 0; break;
        case AttributeType::String: v = s.columnText(c); break;
        case AttributeType::Date: v = fromUnixSeconds(s.columnDouble(c)); break;
        case AttributeType::Binary: v = s.columnBlob(c); break;
      }
    }
    row.values.emplace(a.name, std::move(v));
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

Result<std::vector<PersistentStoreCoordinator::Row>> PersistentStoreCoordinator::fetchRows(
    const EntityDescription& e, const Predicate& resolved, const std::vector<SortDescriptor>& sorts,
    std::optional<std::size_t> limit) {
  std::vector<StoreValue> bindings;
  std::lock_guard lock(mutex_);
  if (!db_) return noStore();
  std::string sql = selectSql(e);
  sql += " WHERE ";
  sql += resolved.toSql(bindings);
  sql += " ORDER BY ";
  for (const auto& s : sorts) {
    appendQuotedIdentifier(sql, s.key);
    sql += s.ascending ? " ASC, " : " DESC, ";
  }
  sql += kPrimaryKey;
  MZ_TRY_VOID(openReadTransaction());
  if (limit) {
    sql += " LIMIT ?";
    bindings.emplace_back(static_cast<std::int64_t>(*limit));
  }
  MZ_TRY(Statement * s, db_->cached(sql));
  Statement::Use use(*s);
  // `bindings` outlives `use`, so its texts need not be copied.
  for (std::size_t i = 0; i < bindings.size(); ++i) MZ_TRY_VOID(s->bindBorrowed(static_cast<int>(i + 1), bindings[i]));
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
  if (!db_) return noStore();
  MZ_TRY_VOID(openReadTransaction());
  MZ_TRY(Statement * s, db_->cached(selectSql(e) + " WHERE " + kPrimaryKey + " = ?"));
  Statement::Use use(*s);
  MZ_TRY_VOID(s->bind(1, pk));
  MZ_TRY(bool found, s->step());
  if (!found) return std::optional<Row>();
  return std::optional<Row>(readRow(e, *s));
}

Result<std::vector<std::int64_t>> PersistentStoreCoordinator::fetchLinkedKeys(const EntityDescription& e, const std::string& link,
                                                                              std::int64_t pk) {
  std::lock_guard lock(mutex_);
  if (!db_) return noStore();
  MZ_TRY_VOID(openReadTransaction());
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

Result<std::map<std::int64_t, std::int64_t>> PersistentStoreCoordinator::write(const ChangeSet& changes) {
  std::lock_guard lock(mutex_);
  if (!db_) return noStore();
  // The save's own transaction: the open read transaction becomes it, or a new one starts. Either
  // way it ends here, committed or rolled back.
  if (!transactionOpen_) MZ_TRY_VOID(db_->exec("BEGIN IMMEDIATE"));
  transactionOpen_ = false;
  auto written = writeInTransaction(changes);
  if (!written) {
    (void)db_->exec("ROLLBACK");
    return written;
  }
  if (auto committed = db_->exec("COMMIT"); !committed) {
    (void)db_->exec("ROLLBACK");
    return std::move(committed).error();
  }
  return written;
}

Result<std::map<std::int64_t, std::int64_t>> PersistentStoreCoordinator::writeInTransaction(const ChangeSet& changes) {
  std::map<std::int64_t, std::int64_t> permanent;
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
  for (const auto& c : changes.inserted) {
    const auto& e = *c.entity;
    const auto links = toOneLinks(e);
    MZ_TRY(Statement * s, db_->cached(insertSql(e)));
    Statement::Use use(*s);
    int p = 1;
    for (const auto& a : e.attributes) {
      auto it = c.values->find(a.name);
      static const StoreValue kAbsent;
      // The saving context's objects hold these values until the write is over.
      MZ_TRY_VOID(s->bindBorrowed(p++, it == c.values->end() ? kAbsent : it->second));
    }
    bool needsFixup = false;
    for (const auto* r : links) {
      auto it = c.links->find(r->name);
      const std::optional<ObjectID> link = it == c.links->end() ? std::nullopt : it->second;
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
    if (!c.values->empty()) {
      std::string sql = "UPDATE " + quoteIdentifier(c.entity->name) + " SET ";
      bool first = true;
      for (const auto& [k, v] : *c.values) {
        sql += (first ? "" : ", ") + quoteIdentifier(k) + " = ?";
        first = false;
      }
      MZ_TRY(Statement * s, db_->cached(sql + " WHERE " + kPrimaryKey + " = ?"));
      Statement::Use use(*s);
      int p = 1;
      for (const auto& [k, v] : *c.values) MZ_TRY_VOID(s->bindBorrowed(p++, v));
      MZ_TRY_VOID(s->bind(p, c.pk));
      MZ_TRY_VOID(s->run());
    }
    MZ_TRY_VOID(writeLinks(c, c.pk));
  }
  return permanent;
}

}  // namespace platform
