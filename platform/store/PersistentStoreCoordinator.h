#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/store/Database.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/Predicate.h"

namespace platform {

// The one SQLite store under a model. Contexts of any queue share it; it serialises their reads
// and writes on its one connection.
class PersistentStoreCoordinator {
 public:
  // Refuses a model whose relationships do not fit together.
  static Result<std::shared_ptr<PersistentStoreCoordinator>> create(ManagedObjectModel model);

  const ManagedObjectModel& managedObjectModel() const { return model_; }

  // Opens the SQLite file (creating it when missing) and brings its tables up to the model: new
  // entities get tables, new attributes get columns (filled with their default). A file that is
  // not a database, or whose tables differ in a way that cannot be added to (a changed type, a new
  // required attribute without default), is refused and left untouched.
  Result<void> addPersistentStore(const std::filesystem::path& path);
  // The application's cache store: as addPersistentStore, and besides
  // - it holds "<file>.lock" while open: another process (or coordinator) on the same file is
  //   refused with kStoreInUse and touches none of its files;
  // - a damaged file, or one that cannot be brought up to the model, is set aside (renamed with
  //   its journal files to "<file>.damaged-N", never deleted) and a fresh store opens, with one
  //   error logged; so is a store whose damage a read or write reports later;
  // - any other failure (a full disk, an I/O error, no permission) leaves every file as it is.
  Result<void> addRecoverableStore(const std::filesystem::path& path);
  static constexpr std::int64_t kStoreInUse = 12;
  ~PersistentStoreCoordinator();
  bool hasStore() const;
  std::filesystem::path storePath() const;
  // Closes the store (e.g. before its file is removed).
  void removePersistentStore();
  // Counts the changes under every reader: each write, and each time the file under the store
  // changes (opened, closed, set aside after damage). Rows a reader keeps between reads are still
  // what the store holds while the count is where the reader last saw it.
  std::uint64_t generation() const;

  // Row access for contexts.
  struct Row {
    std::int64_t pk = 0;
    // One per attribute, in the entity's order.
    std::vector<StoreValue> values;
    std::map<std::string, std::optional<ObjectID>> links;
  };
  Result<std::vector<Row>> fetchRows(const EntityDescription& entity, const Predicate& resolved,
                                     const std::vector<SortDescriptor>& sorts, std::optional<std::size_t> limit);
  Result<std::vector<std::int64_t>> fetchLinkedKeys(const EntityDescription& entity, const std::string& link, std::int64_t pk);
  Result<std::optional<Row>> fetchRow(const EntityDescription& entity, std::int64_t pk);

  struct Change {
    const EntityDescription* entity = nullptr;
    std::int64_t pk = 0;  // temporary for inserts
    // Borrowed from the saving context for the length of the write: every attribute's value in the
    // entity's order and, for an update, which of them changed (by place; none when empty).
    const std::vector<StoreValue>* values = nullptr;
    const std::vector<bool>* changed = nullptr;
    // For an update only the changed links.
    const std::map<std::string, std::optional<ObjectID>>* links = nullptr;
  };
  struct ChangeSet {
    std::vector<Change> inserted;
    std::vector<Change> updated;
    std::vector<std::map<std::string, std::optional<ObjectID>>> updatedLinks;  // owns what updated[i].links points at
    std::vector<ObjectID> deleted;
  };
  // Writes everything in one transaction; answers each temporary key's permanent one. An insert
  // whose unique value a stored row holds is written into that row (`merged` names it). A write
  // moves the count by one; `generation`, when given, gets the count it left.
  struct PermanentKeys {
    std::unordered_map<std::int64_t, std::int64_t> keys;
    std::vector<std::int64_t> merged;  // temporary keys
  };
  Result<PermanentKeys> write(const ChangeSet& changes, std::uint64_t* generation = nullptr);

 private:
  explicit PersistentStoreCoordinator(ManagedObjectModel model) : model_(std::move(model)) {}
  Result<void> migrate(Database& db);
  Result<PermanentKeys> writeInTransaction(const ChangeSet& changes);
  Row readRow(const EntityDescription& entity, Statement& s) const;
  Result<void> openLocked(const std::filesystem::path& path);
  // Renames the store and its journal files out of the way; answers the new name.
  static Result<std::filesystem::path> setAside(const std::filesystem::path& path);
  // After a failed read or write (under mutex_): damage sets the store aside and opens a new one.
  template <class T>
  Result<T> watched(Result<T> r);
  void recoverFromDamageLocked(const Error& error);
  Result<std::vector<Row>> fetchRowsLocked(const EntityDescription& entity, const Predicate& resolved,
                                           const std::vector<SortDescriptor>& sorts, std::optional<std::size_t> limit);
  Result<std::vector<std::int64_t>> fetchLinkedKeysLocked(const EntityDescription& entity, const std::string& link, std::int64_t pk);
  Result<std::optional<Row>> fetchRowLocked(const EntityDescription& entity, std::int64_t pk);
  Result<PermanentKeys> writeLocked(const ChangeSet& changes);
  bool recoverable_ = false;
  int lockFd_ = -1;

  // SQL texts that depend only on the entity, built once (under mutex_).
  const std::string& selectSql(const EntityDescription& entity);
  const std::string& insertSql(const EntityDescription& entity);
  // Statements of the connection found without building their SQL text (under mutex_): a fetch by
  // its entity, the shape of its predicate, its sorts and whether it is limited; an update by its
  // entity and changed columns. They belong to db_ and are forgotten whenever db_ changes.
  struct FetchShape {
    const EntityDescription* entity;
    Predicate predicate;
    std::vector<SortDescriptor> sorts;
    bool limited;
    Statement* statement;
  };
  Result<Statement*> fetchStatement(const EntityDescription& entity, const Predicate& resolved,
                                    const std::vector<SortDescriptor>& sorts, bool limited);
  Result<Statement*> updateStatement(const EntityDescription& entity, const std::vector<bool>& changed);
  void forgetStatements();

  ManagedObjectModel model_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> selectSql_;
  std::map<std::string, std::string> insertSql_;
  std::unordered_multimap<std::size_t, FetchShape> fetchStatements_;
  std::map<std::pair<const EntityDescription*, std::vector<bool>>, Statement*> updateStatements_;
  std::map<const EntityDescription*, Statement*> byKeyStatements_;
  std::map<const EntityDescription*, Statement*> insertStatements_;
  // A fetch's values to bind, kept between fetches so no list is made per fetch.
  std::vector<const StoreValue*> bindings_;
  // Reads between saves share one open transaction: the file is ours alone, so it can only ever
  // see our own commits, and statements skip starting and ending a transaction of their own.
  Result<void> openReadTransaction();
  std::optional<Database> db_;
  bool transactionOpen_ = false;
  std::filesystem::path path_;
  std::uint64_t generation_ = 0;
};

}  // namespace platform
