/*
 * Stores statistics events and queued requests as rows and hands them back in storage order. The
 * first access opens the store: one coordinator, then one shared context on top of it. Insertions
 * each take a private context on that coordinator, while fetches and deletions share the one
 * context, so an object from getEvents or getQueue can be given to deleteManagedObject. Failures
 * end in the log, and callers see empty lists or no effect.
 */
#include "shell/statistics/QuorvinDB.h"

#include <sys/xattr.h>

#include <algorithm>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "shell/statistics/QuorvinStoreEntities.h"
#include "shell/statistics/QuorvinWire.h"

QuorvinDB& QuorvinDB::sharedInstance() { return platform::resettableSingleton<QuorvinDB>(); }

// The path is returned even when the folder could not be made; the failure is only logged here.
std::filesystem::path QuorvinDB::applicationSupportDirectory() {
  const auto folder = platform::AppPaths::library() / "Application Support";
  if (auto made = platform::createDirectories(folder); !made) {
    platform::logWarning("Application Support not made: " + made.error().describe());
  }
  return folder;
}

// The caller must hold mutex_, which guards opened_, coordinator_ and context_.
void QuorvinDB::openLocked() {
  if (opened_) return;
  // Set before the attempt, so a failed opening is not tried again on every later call. If the
  // model is refused, coordinator_ and context_ stay null for the life of this object, which is
  // why the other methods check them.
  opened_ = true;
  auto coordinator = platform::PersistentStoreCoordinator::create(quorvin_store::model());
  if (!coordinator) {
    platform::logError("statistics store model refused: " + coordinator.error().describe());
    return;
  }
  coordinator_ = *coordinator;
  const auto file = applicationSupportDirectory() / kStoreFile;
  // The backup mark is set only after the store was added, because setxattr needs an existing
  // file. Its length 5 covers "false" without the terminating zero, and a file system that refuses
  // it only causes a log line.
  if (auto added = coordinator_->addPersistentStore(file); !added) {
    // Left without a store: saves fail and are ignored, fetches answer nothing.
    platform::logError("statistics store not opened: " + added.error().describe());
  } else if (setxattr(file.c_str(), kExcludeFromBackupAttribute, "false", 5, 0) != 0) {
    platform::logInfo("statistics store not marked for backup tools (the file system keeps no marks)");
  }
  // Made even when no store could be added, so a non-null context does not prove that there is a
  // store; fetchAll asks hasStore for that.
  context_ = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue,
                                                    coordinator_);
}

std::shared_ptr<platform::PersistentStoreCoordinator> QuorvinDB::persistentStoreCoordinator() {
  std::lock_guard lock(mutex_);
  openLocked();
  return coordinator_;
}

std::shared_ptr<platform::ManagedObjectContext> QuorvinDB::managedObjectContext() {
  std::lock_guard lock(mutex_);
  openLocked();
  return context_;
}

// The lock is held only while the coordinator is looked up, not while the new context is used.
// Null when the model was refused.
std::shared_ptr<platform::ManagedObjectContext> QuorvinDB::newManagedObjectContext() {
  auto coordinator = persistentStoreCoordinator();
  if (!coordinator) return nullptr;
  return platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue,
                                                coordinator);
}

void QuorvinDB::saveWithContext(const std::shared_ptr<platform::ManagedObjectContext>& context) {
  // Null and unchanged contexts are accepted, so callers need not check before saving.
  if (!context || !context->hasChanges()) return;
  if (auto saved = context->save(); !saved) platform::logWarning("statistics store save failed: " + saved.error().describe());
}

void QuorvinDB::insert(const char* entity, const platform::StoreDictionary& values) {
  auto context = newManagedObjectContext();
  if (!context) return;
  // The block captures locals by reference, which is valid only because performAndWait returns
  // after the block has run.
  context->performAndWait([&] {
    if (auto object = context->insertNewObject(entity, values); !object) {
      platform::logWarning(std::string("statistics ") + entity + " not stored: " + object.error().describe());
      return;
    }
    saveWithContext(context);
  });
}

void QuorvinDB::createEvent(const std::optional<std::string>& key, double count, double sum,
                            const nlohmann::json& segmentation, double timestamp) {
  // The row is filled by position and its order differs from the parameters: timestamp comes
  // before the segmentation, which is stored as JSON text.
  const quorvin_store::EventRow row{key, count, sum, timestamp, quorvin_wire::jsonText(segmentation)};
  insert(quorvin_store::kEventEntity, quorvin_store::EventRow::storeRecord().toRow(row));
}

void QuorvinDB::addToQueue(const nlohmann::json& post) {
  if (!post.is_object() || post.empty()) return;
  insert(quorvin_store::kDataEntity, quorvin_store::DataRow::storeRecord().toRow({quorvin_wire::jsonText(post)}));
}

void QuorvinDB::deleteManagedObject(const std::shared_ptr<platform::ManagedObject>& object) {
  // openLocked and the deletion share this lock; the mutex is recursive, so a thread that already
  // holds it can enter again.
  std::lock_guard lock(mutex_);
  openLocked();
  if (!object || !context_) return;
  context_->deleteObject(object);
  saveWithContext(context_);
}

std::vector<std::shared_ptr<platform::ManagedObject>> QuorvinDB::fetchAll(const char* entity) {
  auto context = managedObjectContext();
  if (!context || !context->persistentStoreCoordinator()->hasStore()) return {};
  auto fetched = context->execute(platform::FetchRequest{entity, std::nullopt, {}, std::nullopt});
  if (!fetched) {
    platform::logWarning(std::string("statistics ") + entity + " fetch failed: " + fetched.error().describe());
    return {};
  }
  auto objects = std::move(*fetched);
  // Sorting by primary key gives the storage order, whatever order the fetch answered in: keys 7,
  // 3, 5 become 3, 5, 7.
  std::stable_sort(objects.begin(), objects.end(),
                   [](const auto& a, const auto& b) { return a->objectID().pk < b->objectID().pk; });
  return objects;
}

std::vector<std::shared_ptr<platform::ManagedObject>> QuorvinDB::getEvents() { return fetchAll(quorvin_store::kEventEntity); }
std::vector<std::shared_ptr<platform::ManagedObject>> QuorvinDB::getQueue() { return fetchAll(quorvin_store::kDataEntity); }
// Counting fetches and sorts the full list, so its cost grows with the rows, and a failed fetch
// counts as 0.
std::size_t QuorvinDB::getEventCount() { return getEvents().size(); }
std::size_t QuorvinDB::getQueueCount() { return getQueue().size(); }
