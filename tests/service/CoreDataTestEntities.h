/*
 * Registers small entities with CoreDataManager and reads their rows back from the store as plain
 * JSON, so that a test can compare what was saved. The entities have to be registered before rows
 * of them are written or fetched. storedRows then takes an entity name and the attribute to sort
 * by, and storeFile gives the path of the store inside the documents directory.
 */
#pragma once

#include <gtest/gtest.h>

#include "platform/foundation/AppPaths.h"
#include "service/CoreDataManager.h"

namespace coredatatest {

using platform::AttributeType;

// Entities of the cache model for these tests only, shaped like the chat and shop rows.
inline void registerTestEntities() {
  // TestFolder and TestItem name each other's relationship as the inverse, with Deny on the
  // folder's side and Nullify on the item's.
  const std::vector<platform::EntityDescription> entities = {
      {"TestMessage",
       {{"uid", AttributeType::String, true, true, {}},
        {"seq", AttributeType::Integer32, true, false, {}},
        {"body", AttributeType::String, true, false, {}},
        {"ratio", AttributeType::Float, true, false, {}}},
       {}},
      {"TestTeam", {{"mzv_id", AttributeType::Integer64, true, true, {}}, {"name", AttributeType::String, false, false, {}}}, {}},
      {"TestFolder", {{"name", AttributeType::String, true, false, {}}}, {{"items", "TestItem", true, "folder", platform::DeleteRule::Deny}}},
      {"TestItem", {{"name", AttributeType::String, true, false, {}}}, {{"folder", "TestFolder", false, "items", platform::DeleteRule::Nullify}}},
  };
  for (const auto& e : entities) {
    // ASSERT_TRUE returns from this function only: the first refused entity ends the registration,
    // while the calling test runs on, already marked as failed.
    auto r = CoreDataManager::registerEntity(e);
    ASSERT_TRUE(r) << r.error();
  }
}

inline std::filesystem::path storeFile() { return platform::AppPaths::documents() / CoreDataManager::kStoreFileName; }

// Rows as they are stored, read through a fresh context so nothing cached hides a fault.
inline std::vector<nlohmann::json> storedRows(const std::string& entity, const std::string& sortKey) {
  auto manager = CoreDataManager::sharedInstance();
  auto context = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue,
                                                        manager->persistentStoreCoordinator());
  auto objects = context->execute({entity, std::nullopt, {{sortKey, true}}, std::nullopt});
  EXPECT_TRUE(objects) << objects.error();
  std::vector<nlohmann::json> out;
  // A failed fetch has been recorded as a test failure above; the empty list keeps the loop from
  // dereferencing an error.
  if (!objects) return out;
  for (const auto& o : *objects) {
    nlohmann::json row = nlohmann::json::object();
    for (const auto& [k, v] : o->values()) {
      // A value of any other type adds no key, so the row lacks it instead of holding a JSON null.
      if (auto s = std::get_if<std::string>(&v)) row[k] = *s;
      else if (auto i = std::get_if<std::int64_t>(&v)) row[k] = *i;
      else if (auto d = std::get_if<double>(&v)) row[k] = *d;
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace coredatatest
