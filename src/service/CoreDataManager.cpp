#include "service/CoreDataManager.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"

namespace {

std::mutex& instanceMutex() {
  static std::mutex m;
  return m;
}
std::shared_ptr<CoreDataManager>& instance() {
  static std::shared_ptr<CoreDataManager> shared;
  return shared;
}

std::string userInfo(const platform::Error& e) {
  nlohmann::json info = {{"domain", e.domain}, {"code", e.code}, {"context", e.context}};
  return info.dump();
}

}  // namespace

std::shared_ptr<CoreDataManager> CoreDataManager::sharedInstance() {
  static std::once_flag hook;
  std::call_once(hook, [] {
    platform::registerResetHook([] {
      std::lock_guard lock(instanceMutex());
      instance().reset();
    });
  });
  std::lock_guard lock(instanceMutex());
  if (!instance()) {
    auto created = std::shared_ptr<CoreDataManager>(new CoreDataManager());
    // Saves arrive on any queue; a weak hold lets a save race the manager's end safely.
    std::weak_ptr<CoreDataManager> weak = created;
    created->didSaveObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        platform::kManagedObjectContextDidSaveNotification, [weak](const platform::Notification& n) {
          if (auto manager = weak.lock()) manager->mocDidSaveNotification(n);
        });
    instance() = std::move(created);
  }
  return instance();
}

platform::Result<void> CoreDataManager::registerEntity(platform::EntityDescription entity) {
  const std::string name = entity.name;
  MZ_TRY_VOID(platform::ManagedObjectModel::registerEntity(kModelName, std::move(entity)));
  std::lock_guard lock(instanceMutex());
  if (instance() && !instance()->managedObjectModel().entity(name)) {
    // The open store keeps the model it was opened with, so its operations on this entity would
    // fail until the next opening: the start-up registers every entity first.
    auto error = platform::Error(platform::kStoreErrorDomain, 2,
                                 "entity \"" + name + "\" registered after the cache store was opened");
    platform::logError(error.describe());
    return error;
  }
  return platform::success();
}

CoreDataManager::CoreDataManager() : pendingMerges_(std::make_shared<PendingMerges>()) { setupCoreDataStack(); }

CoreDataManager::~CoreDataManager() = default;  // the observer token stops the observation

const platform::ManagedObjectModel& CoreDataManager::managedObjectModel() const { return coordinator_->managedObjectModel(); }

std::filesystem::path CoreDataManager::applicationDocumentsDirectory() const { return platform::AppPaths::documents(); }

void CoreDataManager::setupCoreDataStack() {
  auto coordinator = platform::PersistentStoreCoordinator::create(platform::ManagedObjectModel::named(kModelName));
  if (!coordinator) {
    // A model whose relationships do not fit is a programming fault; run without entities.
    platform::logError("Unresolved error " + coordinator.error().describe() + ", " + userInfo(coordinator.error()));
    coordinator = platform::PersistentStoreCoordinator::create(platform::ManagedObjectModel(kModelName));
  }
  coordinator_ = std::move(coordinator).value();

  const auto storeURL = applicationDocumentsDirectory() / kStoreFileName;
  // Damage is set aside by the coordinator; a full disk, a lock or another instance leaves the
  // files alone and the program runs without a store.
  if (auto added = coordinator_->addRecoverableStore(storeURL); !added) {
    platform::logError("Error: " + added.error().describe() + "," + userInfo(added.error()));
  }

  managedObjectContext_ = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue, coordinator_);
  // The did-save observation is added by sharedInstance, once the manager can be held weakly.
}

CoreDataManager::ContextPtr CoreDataManager::backgroundManagedObjectContext() const {
  return platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::PrivateQueue, coordinator_);
}

// Saves that wait for the main loop are folded into one merge, each row's newest values replacing
// the ones before, so a burst of saves holds one copy of each row it touched rather than one per
// save. A row deleted and then saved again starts a new merge, keeping the two in order.
struct CoreDataManager::PendingMerges {
  struct Merge {
    std::map<platform::ObjectID, std::shared_ptr<const platform::SavedObject>> updated;
    std::set<platform::ObjectID> deleted;
  };
  std::mutex mutex;
  std::deque<Merge> merges;
  bool posted = false;

  // Whether a task that applies the merges must be posted.
  bool add(const platform::ContextDidSave& saved) {
    std::lock_guard lock(mutex);
    const bool reused = !merges.empty() && std::none_of(saved.updated.begin(), saved.updated.end(), [&](const auto& s) {
      return merges.back().deleted.count(s->id) != 0;
    });
    if (!reused) merges.emplace_back();
    auto& merge = merges.back();
    for (const auto& s : saved.updated) merge.updated.insert_or_assign(s->id, s);
    for (const auto& id : saved.deleted) {
      merge.updated.erase(id);
      merge.deleted.insert(id);
    }
    return !std::exchange(posted, true);
  }

  void apply(platform::ManagedObjectContext& context) {
    std::deque<Merge> taken;
    {
      std::lock_guard lock(mutex);
      taken.swap(merges);
      posted = false;
    }
    for (auto& merge : taken) {
      platform::ContextDidSave changes;
      changes.coordinator = context.persistentStoreCoordinator();
      changes.updated.reserve(merge.updated.size());
      for (auto& [id, s] : merge.updated) changes.updated.push_back(std::move(s));
      changes.deleted.assign(merge.deleted.begin(), merge.deleted.end());
      context.mergeChangesFromContextDidSave(changes);
    }
  }
};

void CoreDataManager::mocDidSaveNotification(const platform::Notification& notification) {
  const auto* saved = std::any_cast<std::shared_ptr<const platform::ContextDidSave>>(&notification.object);
  if (!saved || !*saved) return;
  if (notification.sender == managedObjectContext_.get()) return;
  if ((*saved)->coordinator != coordinator_) return;
  if (!pendingMerges_->add(**saved)) return;
  platform::DispatchQueue::main().async([context = managedObjectContext_, pending = pendingMerges_] { pending->apply(*context); });
}

void CoreDataManager::deleteAllObjects(const std::string& entityName) {
  auto context = backgroundManagedObjectContext();
  context->perform([context, entityName] {
    auto objects = context->execute(platform::FetchRequest{entityName, std::nullopt, {}, std::nullopt});
    if (!objects || objects->empty()) return;
    for (const auto& o : *objects) context->deleteObject(o);
    if (auto saved = context->save(); !saved) {
      platform::logError("Unresolved error " + saved.error().describe() + ", " + userInfo(saved.error()));
    }
  });
}
