#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "tests/service/CoreDataTestEntities.h"
#include "tests/support/TestEnvironment.h"

using namespace coredatatest;
using platform::StoreValue;

namespace {

class CoreDataManagerTest : public testing::Test {
 protected:
  void SetUp() override { registerTestEntities(); }

  // Counts saves that reach the notification centre while alive.
  struct SaveCounter {
    SaveCounter()
        : token(platform::NotificationCenter::defaultCenter().addObserver(platform::kManagedObjectContextDidSaveNotification,
                                                                         [this](const platform::Notification&) { ++saves; })) {}
    std::atomic<int> saves{0};
    platform::ObserverToken token;
  };

  static void saveRows(const std::vector<nlohmann::json>& rows) {
    bool done = false;
    CoreDataManager::sharedInstance()->saveEntities(rows, "TestMessage", false, false, [&](auto list) {
      EXPECT_TRUE(list) << list.error();
      done = true;
    });
    mztest::settle();
    ASSERT_TRUE(done);
  }
};

}  // namespace

TEST_F(CoreDataManagerTest, OpensTheStoreInDocuments) {
  auto manager = CoreDataManager::sharedInstance();
  EXPECT_EQ(manager, CoreDataManager::sharedInstance());
  EXPECT_EQ(manager->applicationDocumentsDirectory(), mztest::TestEnvironment::home() / "Documents");
  EXPECT_TRUE(manager->persistentStoreCoordinator()->hasStore());
  EXPECT_EQ(manager->persistentStoreCoordinator()->storePath(), storeFile());
  EXPECT_TRUE(std::filesystem::exists(storeFile()));
  EXPECT_NE(manager->managedObjectModel().entity("TestMessage"), nullptr);
  EXPECT_EQ(manager->managedObjectContext()->concurrencyType(), platform::ManagedObjectContext::ConcurrencyType::MainQueue);
}

TEST_F(CoreDataManagerTest, DamagedStoreIsReplacedByAnEmptyOneAndNothingElseIsTouched) {
  const std::vector<std::pair<const char*, std::function<void()>>> damages = {
      {"not a database",
       [] { std::ofstream(storeFile()) << "this is not a database, just some bytes" << std::string(5000, '\x01'); }},
      {"a real store cut short",
       [] {
         saveRows({{{"uid", "lost"}, {"body", std::string(4000, 'x')}}, {{"uid", "lost too"}, {"body", std::string(4000, 'y')}}});
         platform::resetAllSingletons();  // closes the file
         std::filesystem::resize_file(storeFile(), 4096);
       }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    std::filesystem::remove_all(platform::AppPaths::documents());
    std::filesystem::create_directories(platform::AppPaths::documents());
    damage();
    // A stale journal of the damaged file must not be replayed into the new one.
    std::ofstream(storeFile().string() + "-wal") << std::string(100, '\x02');
    std::ofstream(platform::AppPaths::documents() / "keep.txt") << "mine";

    mztest::LogCapture log;
    auto manager = CoreDataManager::sharedInstance();
    EXPECT_TRUE(log.contains("Unresolved error")) << "logged";
    EXPECT_FALSE(log.contains("Error: ")) << "the second opening worked";
    ASSERT_TRUE(manager->persistentStoreCoordinator()->hasStore());
    EXPECT_TRUE(std::filesystem::exists(platform::AppPaths::documents() / "keep.txt"));

    saveRows({{{"uid", "1"}, {"seq", 1}}});
    EXPECT_EQ(storedRows("TestMessage", "uid").size(), 1u);
    std::ifstream wal(storeFile().string() + "-wal", std::ios::binary);
    std::string walBytes((std::istreambuf_iterator<char>(wal)), std::istreambuf_iterator<char>());
    EXPECT_EQ(walBytes.find(std::string(100, '\x02')), std::string::npos) << "the old journal went with its file";
    manager.reset();
    platform::resetAllSingletons();
  }
}

TEST_F(CoreDataManagerTest, StoreOfAnOlderModelVersionOpensWithItsRows) {
  {
    platform::ManagedObjectModel older(CoreDataManager::kModelName);
    ASSERT_TRUE(older.addEntity({"TestMessage", {{"uid", platform::AttributeType::String, true, false, {}}}, {}}));
    auto coordinator = platform::PersistentStoreCoordinator::create(older);
    ASSERT_TRUE((*coordinator)->addPersistentStore(storeFile()));
    auto context = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue, *coordinator);
    ASSERT_TRUE((*context->insertNewObject("TestMessage"))->setValue("uid", std::string("old")));
    ASSERT_TRUE(context->save());
  }
  mztest::LogCapture log;
  CoreDataManager::sharedInstance();
  EXPECT_FALSE(log.contains("Unresolved error"));
  auto rows = storedRows("TestMessage", "uid");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["uid"], "old");
}

TEST_F(CoreDataManagerTest, StoreThatCannotBeMigratedStartsEmpty) {
  {
    platform::ManagedObjectModel incompatible(CoreDataManager::kModelName);
    ASSERT_TRUE(incompatible.addEntity({"TestMessage", {{"uid", platform::AttributeType::Integer64, true, false, {}}}, {}}));
    auto coordinator = platform::PersistentStoreCoordinator::create(incompatible);
    ASSERT_TRUE((*coordinator)->addPersistentStore(storeFile()));
    auto context = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue, *coordinator);
    ASSERT_TRUE((*context->insertNewObject("TestMessage"))->setValue("uid", std::int64_t{5}));
    ASSERT_TRUE(context->save());
  }
  mztest::LogCapture log;
  auto manager = CoreDataManager::sharedInstance();
  EXPECT_TRUE(log.contains("Unresolved error"));
  EXPECT_TRUE(manager->persistentStoreCoordinator()->hasStore());
  EXPECT_TRUE(storedRows("TestMessage", "uid").empty());
}

TEST_F(CoreDataManagerTest, WhenTheFileCannotBeRemovedTheAppRunsWithoutAStore) {
  // A folder in the file's place cannot be opened nor removed as a file.
  std::filesystem::create_directories(storeFile() / "inside");
  mztest::LogCapture log;
  auto manager = CoreDataManager::sharedInstance();
  EXPECT_TRUE(log.contains("Unresolved error"));
  EXPECT_TRUE(log.contains("Error: "));
  EXPECT_FALSE(manager->persistentStoreCoordinator()->hasStore());

  EXPECT_FALSE(manager->fetchAllInfoWithEntity("TestMessage", nullptr).has_value());
  bool done = false;
  manager->saveEntities({{{"uid", "1"}}}, "TestMessage", true, false, [&](auto list) {
    EXPECT_FALSE(list.ok());
    EXPECT_FALSE(list ? false : list.error().message.empty());
    done = true;
  });
  mztest::settle();
  EXPECT_TRUE(done);
}

TEST_F(CoreDataManagerTest, BackgroundSavesAreMergedIntoTheMainContextOnTheMainLoop) {
  saveRows({{{"uid", "1"}, {"seq", 1}}});
  auto manager = CoreDataManager::sharedInstance();
  auto shown = manager->fetchAllInfoWithEntity("TestMessage", nullptr);
  ASSERT_TRUE(shown && shown->size() == 1u);
  auto row = shown->front();

  auto worker = manager->backgroundManagedObjectContext();
  worker->performAndWait([&] {
    auto objects = manager->fetchAllInfoWithEntity("TestMessage", worker);
    ASSERT_TRUE((*objects)[0]->setValue("seq", std::int64_t{2}));
    ASSERT_TRUE(worker->save());
  });
  EXPECT_EQ(row->value("seq"), StoreValue(std::int64_t{1})) << "merged later, on the main loop";
  mztest::settle();
  EXPECT_EQ(row->value("seq"), StoreValue(std::int64_t{2}));
}

TEST_F(CoreDataManagerTest, NoMergeFromTheMainContextNorFromAnotherCoordinator) {
  saveRows({{{"uid", "1"}, {"seq", 1}}});
  auto manager = CoreDataManager::sharedInstance();
  auto row = manager->fetchAllInfoWithEntity("TestMessage", nullptr)->front();

  auto changed = std::make_shared<platform::ContextDidSave>();
  changed->updated.push_back({row->objectID(), {{"seq", std::int64_t{99}}}, {}});
  auto post = [&](const void* sender, std::shared_ptr<platform::PersistentStoreCoordinator> coordinator) {
    auto saved = std::make_shared<platform::ContextDidSave>(*changed);
    saved->coordinator = std::move(coordinator);
    saved->context = static_cast<const platform::ManagedObjectContext*>(sender);
    platform::Notification n{platform::kManagedObjectContextDidSaveNotification, sender,
                             std::shared_ptr<const platform::ContextDidSave>(saved), {}};
    manager->mocDidSaveNotification(n);
    mztest::settle();
  };
  auto otherStack = platform::PersistentStoreCoordinator::create(manager->managedObjectModel());
  auto outsider = manager->backgroundManagedObjectContext();

  post(manager->managedObjectContext().get(), manager->persistentStoreCoordinator());
  EXPECT_EQ(row->value("seq"), StoreValue(std::int64_t{1})) << "the main context's own save";
  post(outsider.get(), *otherStack);
  EXPECT_EQ(row->value("seq"), StoreValue(std::int64_t{1})) << "another coordinator";
  post(outsider.get(), manager->persistentStoreCoordinator());
  EXPECT_EQ(row->value("seq"), StoreValue(std::int64_t{99})) << "the control: a background save of ours merges";
}

TEST_F(CoreDataManagerTest, DeleteAllObjectsWipesTheEntityAndSavesNothingWhenEmpty) {
  auto manager = CoreDataManager::sharedInstance();
  {
    SaveCounter counter;
    mztest::LogCapture log;
    manager->deleteAllObjects("TestMessage");
    mztest::settle();
    EXPECT_EQ(counter.saves, 0);
    EXPECT_TRUE(log.lines().empty());
  }
  saveRows({{{"uid", "1"}}, {{"uid", "2"}}});
  auto shown = manager->fetchAllInfoWithEntity("TestMessage", nullptr);
  ASSERT_EQ(shown->size(), 2u);
  SaveCounter counter;
  manager->deleteAllObjects("TestMessage");
  mztest::settle();
  EXPECT_EQ(counter.saves, 1);
  EXPECT_TRUE(storedRows("TestMessage", "uid").empty());
  EXPECT_TRUE(shown->front()->isDeleted()) << "the main context took in the deletion";
  EXPECT_TRUE(manager->fetchAllInfoWithEntity("TestMessage", nullptr)->empty());
}

TEST_F(CoreDataManagerTest, EveryBackgroundContextIsNew) {
  auto manager = CoreDataManager::sharedInstance();
  auto one = manager->backgroundManagedObjectContext();
  auto two = manager->backgroundManagedObjectContext();
  EXPECT_NE(one, two);
  EXPECT_EQ(one->concurrencyType(), platform::ManagedObjectContext::ConcurrencyType::PrivateQueue);
  EXPECT_EQ(one->persistentStoreCoordinator(), manager->persistentStoreCoordinator());
}
