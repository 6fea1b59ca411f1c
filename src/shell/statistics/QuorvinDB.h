#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/store/ManagedObject.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"

// The statistics library's own store, "Quorvin.sqlite" in Application Support, apart from the cache
// store. Fetches, counts and deletions go through one shared context on the calling (main)
// thread; each insertion uses a new private context saved at once, and the caller waits for it.
// Errors are logged and never reach the callers: a store that cannot open stores nothing.
class QuorvinDB {
 public:
  static constexpr const char* kStoreFile = "Quorvin.sqlite";
  // The freedesktop mark that asks backup tools to leave a file out.
  static constexpr const char* kExcludeFromBackupAttribute = "user.xdg.robots.backup";

  static QuorvinDB& sharedInstance();

  void createEvent(const std::optional<std::string>& key, double count, double sum, const nlohmann::json& segmentation,
                   double timestamp);
  // An empty or non-dictionary record stores nothing.
  void addToQueue(const nlohmann::json& post);
  void deleteManagedObject(const std::shared_ptr<platform::ManagedObject>& object);
  // In the order they were stored.
  std::vector<std::shared_ptr<platform::ManagedObject>> getEvents();
  std::vector<std::shared_ptr<platform::ManagedObject>> getQueue();
  std::size_t getEventCount();
  std::size_t getQueueCount();

  static void saveWithContext(const std::shared_ptr<platform::ManagedObjectContext>& context);
  static std::filesystem::path applicationSupportDirectory();
  std::shared_ptr<platform::ManagedObjectContext> newManagedObjectContext();
  std::shared_ptr<platform::ManagedObjectContext> managedObjectContext();
  std::shared_ptr<platform::PersistentStoreCoordinator> persistentStoreCoordinator();

  QuorvinDB() = default;

 private:
  void openLocked();
  void insert(const char* entity, const platform::StoreDictionary& values);
  std::vector<std::shared_ptr<platform::ManagedObject>> fetchAll(const char* entity);

  std::recursive_mutex mutex_;
  bool opened_ = false;
  std::shared_ptr<platform::PersistentStoreCoordinator> coordinator_;
  std::shared_ptr<platform::ManagedObjectContext> context_;
};
