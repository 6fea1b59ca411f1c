#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/NotificationCenter.h"
#include "platform/store/ManagedObjectContext.h"

// The application's one cache store: every feature keeps its cached rows here, each in entities of
// its own. Features declare their entities with registerEntity before the store is first used.
class CoreDataManager : public std::enable_shared_from_this<CoreDataManager> {
 public:
  static constexpr const char* kModelName = "CacheModel";
  static constexpr const char* kStoreFileName = "CacheModel.sqlite";
  using ObjectPtr = std::shared_ptr<platform::ManagedObject>;
  using ContextPtr = std::shared_ptr<platform::ManagedObjectContext>;

  static std::shared_ptr<CoreDataManager> sharedInstance();
  static platform::Result<void> registerEntity(platform::EntityDescription entity);

  ~CoreDataManager();
  CoreDataManager(const CoreDataManager&) = delete;
  CoreDataManager& operator=(const CoreDataManager&) = delete;

  // The main context: the main loop only.
  const ContextPtr& managedObjectContext() const { return managedObjectContext_; }
  const platform::ManagedObjectModel& managedObjectModel() const;
  const std::shared_ptr<platform::PersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }
  std::filesystem::path applicationDocumentsDirectory() const;

  // A new private context on the shared coordinator, with its own queue; the caller owns it.
  ContextPtr backgroundManagedObjectContext() const;
  // Merges another context's save of this store into the main context, on the main loop.
  void mocDidSaveNotification(const platform::Notification& notification);
  // Wipes the entity on a background context; no completion.
  void deleteAllObjects(const std::string& entityName);

  // ---- Store operations driven by entity names and dictionaries ----
  using Objects = std::vector<ObjectPtr>;
  // Completions get the rows or the error that kept the operation from its end; a failed fetch
  // is never an empty list.
  using FetchHandler = std::function<void(platform::Result<Objects>)>;
  using ListHandler = std::function<void(platform::Result<Objects>)>;
  using WriteHandler = std::function<void(platform::Result<void>)>;

  // Synchronous, on the thread that owns `context` (no context: the main context, main loop).
  // Nothing when the fetch fails.
  std::optional<Objects> fetchAllInfoWithEntity(const std::string& entityName, const std::optional<platform::SortDescriptor>& sort,
                                                const ContextPtr& context);
  std::optional<Objects> fetchAllInfoWithEntity(const std::string& entityName, const ContextPtr& context);
  std::optional<Objects> fetchEntityWithName(const std::string& entityName, const platform::Predicate& predicate,
                                             const ContextPtr& context);
  // No context, spelled as a null pointer: the main context.
  std::optional<Objects> fetchEntityWithName(const std::string& entityName, const platform::Predicate& predicate, std::nullptr_t) {
    return fetchEntityWithName(entityName, predicate, ContextPtr());
  }

  // Fetched on a context of their own; the handler gets the same rows as objects of the main
  // context, on the main loop.
  void fetchEntityWithName(const std::string& entityName, const platform::Predicate& predicate,
                           const std::optional<platform::SortDescriptor>& sort, FetchHandler completeBlock);
  void fetchEntityWithName(const std::string& entityName, const platform::Predicate& predicate, FetchHandler completeBlock);

  // Inserts the row unless a stored row matches the whole dictionary.
  void saveEntity(const nlohmann::json& row, const std::string& entityName);
  // Inserts or matches each row, saves once. The handler runs on the main loop, or with needSync
  // on the operation's own queue (the only place its objects may be used). Without needResult the
  // list is empty.
  void saveEntities(const std::vector<nlohmann::json>& rows, const std::string& entityName, bool needResult, bool needSync,
                    ListHandler completeBlock);
  // The same save of rows that `makeRows` makes on the operation's own queue, where they are also
  // checked: a long list is neither made nor checked on the main loop. `makeRows` runs on that
  // queue, so it must own what it reads; rows it makes that the entity refuses fail the save.
  using RowsMaker = std::function<std::vector<nlohmann::json>()>;
  void saveEntitiesFrom(RowsMaker makeRows, const std::string& entityName, bool needResult, bool needSync, ListHandler completeBlock);
  // How many rows of a list save share one read of the stored rows they may match.
  static constexpr std::size_t kListReadRows = 512;
  // 0 fetches each row alone, as a comparison for tests; `failShared` makes each shared read fail,
  // to show that the list then fetches each row alone.
  void setListReadRows(std::size_t rows, bool failShared = false);
  void deleteAllEntitiesWithEntityName(const std::string& entityName);
  void deleteAllEntitiesWithEntityName(const std::string& entityName, WriteHandler completeBlock);
  void deleteEntities(const std::vector<nlohmann::json>& elements, const std::string& entityName, const std::string& primaryKey,
                      WriteHandler block);
  void updateAndSaveEntities(const std::vector<nlohmann::json>& rows, const std::string& entityName, const std::string& primaryKey,
                             WriteHandler block);
  void updateEntity(const std::string& entityName, const nlohmann::json& set, const nlohmann::json& where, WriteHandler response);

  // A stored number as the store hands it, with its storage type.
  using StoredNumber = std::variant<std::monostate, std::string, bool, std::int16_t, std::int32_t, std::int64_t, float, double>;
  std::optional<StoredNumber> operateOriginValue(const StoredNumber& origin, const StoredNumber& operand, const std::string& operation) const;

 private:
  CoreDataManager();
  void setupCoreDataStack();
  // Rows of the caller checked against the entity: known keys, values of the right type.
  platform::Result<std::vector<platform::StoreDictionary>> checkedRows(const std::vector<nlohmann::json>& rows,
                                                                       const std::string& entityName) const;
  // A list save's rows, checked, into `context` (on its queue) and saved; rolled back on failure.
  platform::Result<Objects> saveCheckedRows(const ContextPtr& context, const std::string& entityName,
                                            const std::vector<platform::StoreDictionary>& values, bool needResult,
                                            std::size_t readRows, bool failShared);
  // The first stored row that holds every pair, none, or the fetch's error.
  platform::Result<ObjectPtr> firstMatch(const std::string& entityName, const platform::Predicate& predicate,
                                         const ContextPtr& context);

  platform::ManagedObjectModel model_;
  std::shared_ptr<platform::PersistentStoreCoordinator> coordinator_;
  ContextPtr managedObjectContext_;
  platform::ObserverToken didSaveObserver_;
  struct PendingMerges;
  std::shared_ptr<PendingMerges> pendingMerges_;
  std::atomic<std::size_t> listReadRows_{kListReadRows};
  std::atomic<bool> failSharedListReads_{false};
};
