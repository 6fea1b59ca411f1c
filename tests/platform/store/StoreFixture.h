/*
 * Gives the store tests a shared model and short helpers for the usual path: build a model, open a
 * store file with a coordinator and a context, insert rows, fetch them, reduce them to uids.
 * Failures are recorded with EXPECT, because a function that returns a value cannot use ASSERT.
 * Nothing here saves: a caller that wants its rows in the file calls save on the context itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/store/ManagedObjectContext.h"
#include "tests/support/TestEnvironment.h"

namespace storetest {

// A thread of chat-like messages: enough types and one relationship each way.
inline platform::ManagedObjectModel chatModel(platform::DeleteRule threadRule = platform::DeleteRule::Cascade) {
  using platform::AttributeType;
  platform::ManagedObjectModel model("Test");
  platform::EntityDescription message{"Message",
                                      {{"uid", AttributeType::String, true, true, {}},
                                       {"seq", AttributeType::Integer32, true, false, {}},
                                       {"score", AttributeType::Double, true, false, {}},
                                       {"flag", AttributeType::Boolean, true, false, {}},
                                       {"sent", AttributeType::Date, true, false, {}},
                                       {"data", AttributeType::Binary, true, false, {}},
                                       {"body", AttributeType::String, true, false, {}}},
                                      {{"thread", "Thread", false, "messages", platform::DeleteRule::Nullify}}};
  // threadRule sits on the to-many side, so it decides what happens to a thread's messages when
  // the thread is deleted. The two relationships name each other as inverse; a model without that
  // pairing is refused.
  platform::EntityDescription thread{"Thread",
                                     {{"title", AttributeType::String, false, false, {}}},
                                     {{"messages", "Message", true, "thread", threadRule}}};
  EXPECT_TRUE(model.addEntity(message));
  EXPECT_TRUE(model.addEntity(thread));
  return model;
}

// Shares ownership of both objects. Letting this value go out of scope, with no other owner left,
// is how tests release the file.
struct Store {
  std::shared_ptr<platform::PersistentStoreCoordinator> coordinator;
  std::shared_ptr<platform::ManagedObjectContext> main;
};

// The default file name must match the path that the migration and record tests open directly.
// Calling this again with the same name, once the first store is gone, reopens its data.
inline Store openStore(platform::ManagedObjectModel model, const std::string& file = "test.sqlite") {
  auto coordinator = platform::PersistentStoreCoordinator::create(std::move(model));
  EXPECT_TRUE(coordinator) << coordinator.error();
  auto added = (*coordinator)->addPersistentStore(mztest::TestEnvironment::home() / file);
  EXPECT_TRUE(added) << added.error();
  auto main = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue, *coordinator);
  return {*coordinator, main};
}

inline std::shared_ptr<platform::ManagedObject> insert(platform::ManagedObjectContext& c, const std::string& entity,
                                                       const platform::StoreDictionary& values) {
  auto o = c.insertNewObject(entity);
  EXPECT_TRUE(o) << o.error();
  auto set = (*o)->setValues(values);
  EXPECT_TRUE(set) << set.error();
  return *o;
}

inline std::vector<std::shared_ptr<platform::ManagedObject>> fetch(platform::ManagedObjectContext& c, const std::string& entity,
                                                                   std::optional<platform::Predicate> predicate = std::nullopt,
                                                                   std::vector<platform::SortDescriptor> sorts = {}) {
  auto r = c.execute({entity, std::move(predicate), std::move(sorts), std::nullopt});
  EXPECT_TRUE(r) << r.error();
  return r ? *r : std::vector<std::shared_ptr<platform::ManagedObject>>{};
}

inline std::vector<std::string> uids(const std::vector<std::shared_ptr<platform::ManagedObject>>& objects) {
  std::vector<std::string> out;
  for (const auto& o : objects) {
    auto v = o->value("uid");
    // A visible marker keeps the list as long as the input, so a row without a uid shows up in a
    // comparison.
    out.push_back(std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<null>");
  }
  return out;
}

}  // namespace storetest
