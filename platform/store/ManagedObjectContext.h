#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/ManagedObject.h"
#include "platform/store/PersistentStoreCoordinator.h"

namespace platform {

class ManagedObjectContext;

// Posted through NotificationCenter::defaultCenter() after every save that wrote something, on the
// saving context's queue. The sender is the saving context; the object a ContextDidSave.
inline constexpr const char* kManagedObjectContextDidSaveNotification = "ManagedObjectContextDidSaveNotification";

struct SavedObject {
  ObjectID id;
  // Every attribute's value, in the order of the entity's attributes.
  std::vector<StoreValue> values;
  std::map<std::string, std::optional<ObjectID>> links;
};

struct ContextDidSave {
  const ManagedObjectContext* context = nullptr;
  std::shared_ptr<PersistentStoreCoordinator> coordinator;
  // New rows by identity only: no other context can hold an object for them yet.
  std::vector<ObjectID> inserted;
  // Changed objects as saved, with every attribute and to-one link, so a merge needs no read. Shared,
  // so merges that wait for their queue hold them without copying.
  std::vector<std::shared_ptr<const SavedObject>> updated;
  std::vector<ObjectID> deleted;
};

// A scratch pad of objects over the store. The main context belongs to the main loop; each
// private context runs its work on a serial queue of its own. A context is used on its queue only.
class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
 public:
  enum class ConcurrencyType { MainQueue, PrivateQueue };

  static std::shared_ptr<ManagedObjectContext> create(ConcurrencyType type, std::shared_ptr<PersistentStoreCoordinator> coordinator);
  ~ManagedObjectContext();
  ManagedObjectContext(const ManagedObjectContext&) = delete;
  ManagedObjectContext& operator=(const ManagedObjectContext&) = delete;

  ConcurrencyType concurrencyType() const { return type_; }
  const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }
  DispatchQueue& queue() const { return *queue_; }
  // Queues work on the context's queue; the context stays alive until it has run.
  void perform(std::function<void()> work);
  void performAndWait(const std::function<void()>& work);

  Result<std::shared_ptr<ManagedObject>> insertNewObject(const std::string& entityName);
  // A new object with these values (all or none, as ManagedObject::setValues): nothing is inserted
  // when one is refused.
  Result<std::shared_ptr<ManagedObject>> insertNewObject(const std::string& entityName, const StoreDictionary& values);
  // Stored rows merged with this context's unsaved inserts, changes and deletions.
  Result<std::vector<std::shared_ptr<ManagedObject>>> execute(const FetchRequest& request);
  // The stored rows' values alone, no object made or kept: for a read that turns them into models
  // and lets them go. While the context holds unsaved changes of the entity (which the rows would
  // leave out), and the request includes them, it is refused.
  Result<std::vector<PersistentStoreCoordinator::Row>> executeValues(const FetchRequest& request);
  Result<std::shared_ptr<ManagedObject>> existingObject(const ObjectID& id);
  // The objects whose to-one inverse points at `object`.
  Result<std::vector<std::shared_ptr<ManagedObject>>> relatedObjects(const std::shared_ptr<ManagedObject>& object,
                                                                     const std::string& relationship);
  void deleteObject(const std::shared_ptr<ManagedObject>& object);

  bool hasChanges() const;
  // Writes every change in one transaction and posts the did-save notification. On failure the
  // changes stay pending and nothing is written.
  Result<void> save();
  // The store's change count (PersistentStoreCoordinator::generation) that this context's last
  // write left, landed or not; 0 before its first. Whoever keeps this context's objects between
  // uses tells by it whether another write came between.
  std::uint64_t savedGeneration() const { return savedGeneration_; }
  // Drops every unsaved change.
  void rollback();
  // Takes in another context's save: known objects get the saved values, deleted ones go.
  void mergeChangesFromContextDidSave(const ContextDidSave& saved);

 private:
  friend class ManagedObject;
  ManagedObjectContext(ConcurrencyType type, std::shared_ptr<PersistentStoreCoordinator> coordinator);
  const EntityDescription* entityNamed(const std::string& name) const;
  // A request checked against the model: its entity, its predicate resolved, and whether this
  // context's unsaved changes of the entity take part.
  struct PreparedFetch {
    const EntityDescription* entity;
    Predicate resolved;
    bool pending;
  };
  Result<PreparedFetch> prepareFetch(const FetchRequest& request) const;
  // The first change of the entity in the map, or its end.
  static std::map<ObjectID, std::shared_ptr<ManagedObject>>::const_iterator changedOf(
      const std::map<ObjectID, std::shared_ptr<ManagedObject>>& m, const std::string& entity);
  std::shared_ptr<ManagedObject> registerRow(const EntityDescription& entity, PersistentStoreCoordinator::Row row);
  // `attribute` is the changed attribute's place, or npos for a link.
  void objectChanged(ManagedObject& object, std::size_t attribute, const StoreValue& before);
  void indexInsert(ManagedObject& object, const std::string& key, const StoreValue& value);
  void indexErase(ManagedObject& object, const std::string& key, const StoreValue& value);
  std::vector<ManagedObject*> insertedCandidates(const std::string& entity, const Predicate& resolved);
  Result<void> applyDeleteRules();

  ConcurrencyType type_;
  std::shared_ptr<PersistentStoreCoordinator> coordinator_;
  std::shared_ptr<DispatchQueue> queue_;

  // The identity map: one object per row per context. Unchanged objects are held weakly.
  std::map<std::string, std::unordered_map<std::int64_t, std::weak_ptr<ManagedObject>>> registered_;
  std::uint64_t registrations_ = 0;
  std::uint64_t savedGeneration_ = 0;
  std::map<std::string, std::vector<std::shared_ptr<ManagedObject>>> inserted_;
  std::map<ObjectID, std::shared_ptr<ManagedObject>> updated_;
  std::map<ObjectID, std::shared_ptr<ManagedObject>> deleted_;
  // Unsaved inserts by (entity, attribute, value hash), built on the first equality fetch that
  // can use it, so list saves that match each row against the ones before stay linear.
  using ValueIndex = std::unordered_multimap<std::size_t, ManagedObject*>;
  std::map<std::string, std::map<std::string, ValueIndex, std::less<>>, std::less<>> insertIndex_;
};

}  // namespace platform
