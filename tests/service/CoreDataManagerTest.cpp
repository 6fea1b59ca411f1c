/*
 * Exercises CoreDataManager against store files on disk: opening, setting damaged files aside,
 * locking, migration, running without a store, and merging background saves into the main context.
 * A test usually arranges the file first, then calls sharedInstance() so that the opening meets
 * that state, and checks the log, the folder and the rows. The manager is a shared singleton, so a
 * test that needs the file opened again drops its own pointer and calls resetAllSingletons().
 * Results of saves and merges are read only after mztest::settle() has let the pending work run.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Singletons.h"
#include "tests/service/CoreDataTestEntities.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/store/FailingVfs.h"

using namespace coredatatest;
using platform::StoreValue;

namespace {

class CoreDataManagerTest : public testing::Test {
 protected:
  // The entities are registered before the test body, and so before its first sharedInstance()
  // call builds a manager.
  void SetUp() override { registerTestEntities(); }

  // Counts saves that reach the notification centre while alive.
  struct SaveCounter {
    // The observer captures this, so a counter has to stay where it was constructed; a copy or a
    // move would leave the callback counting in the old object.
    SaveCounter()
        : token(platform::NotificationCenter::defaultCenter().addObserver(platform::kManagedObjectContextDidSaveNotification,
                                                                         [this](const platform::Notification&) { ++saves; })) {}
    // Declared before the token, so it is initialised before the observer can fire and outlives
    // the token on destruction.
    std::atomic<int> saves{0};
    platform::ObserverToken token;
  };

  // Static, so that the captureless damage lambdas can call it too. A failed ASSERT here leaves
  // only this helper, not the test that called it.
  static void saveRows(const std::vector<nlohmann::json>& rows) {
    bool done = false;
    CoreDataManager::sharedInstance()->saveEntities(rows, "TestMessage", false, false, [&](auto list) {
      EXPECT_TRUE(list) << list.error();
      done = true;
    });
    // The callback writes to a local by reference, so the save has to be finished before this
    // function returns.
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

TEST_F(CoreDataManagerTest, DamagedStoreIsSetAsideAndAnEmptyOneOpens) {
  const std::vector<std::pair<const char*, std::function<void()>>> damages = {
      {"not a database",
       [] { std::ofstream(storeFile()) << "this is not a database, just some bytes" << std::string(5000, '\x01'); }},
      {"a real store cut short",
       [] {
         // The two bodies alone take 8000 bytes, so the file is longer than the 4096 bytes it is
         // cut to and real content is lost.
         saveRows({{{"uid", "lost"}, {"body", std::string(4000, 'x')}}, {{"uid", "lost too"}, {"body", std::string(4000, 'y')}}});
         platform::resetAllSingletons();  // closes the file
         std::filesystem::resize_file(storeFile(), 4096);
       }},
  };
  for (const auto& [name, damage] : damages) {
    SCOPED_TRACE(name);
    // Each round starts from an empty folder, which is why both rounds can expect the suffix
    // damaged-1.
    std::filesystem::remove_all(platform::AppPaths::documents());
    std::filesystem::create_directories(platform::AppPaths::documents());
    damage();
    // Measured before the manager sees the file, to show later that the file set aside still has
    // its full damaged length.
    const auto damagedSize = std::filesystem::file_size(storeFile());
    // A stale journal of the damaged file must not be replayed into the new one.
    std::ofstream(storeFile().string() + "-wal") << std::string(100, '\x02');
    // An unrelated file in the same folder, to show that recovery touches only the store's own
    // files.
    std::ofstream(platform::AppPaths::documents() / "keep.txt") << "mine";

    // The capture has to exist before sharedInstance(), because the recovery messages are logged
    // during the opening.
    mztest::LogCapture log;
    auto manager = CoreDataManager::sharedInstance();
    EXPECT_TRUE(log.contains("set aside as CacheModel.sqlite.damaged-1")) << "logged";
    EXPECT_FALSE(log.contains("Error: ")) << "the second opening worked";
    ASSERT_TRUE(manager->persistentStoreCoordinator()->hasStore());
    EXPECT_TRUE(std::filesystem::exists(platform::AppPaths::documents() / "keep.txt"));
    // Renamed, never deleted.
    const auto aside = storeFile().string() + ".damaged-1";
    ASSERT_TRUE(std::filesystem::exists(aside));
    EXPECT_EQ(std::filesystem::file_size(aside), damagedSize);

    // Saving and reading back one row shows that the replacement store is usable, not merely open.
    saveRows({{{"uid", "1"}, {"seq", 1}}});
    EXPECT_EQ(storedRows("TestMessage", "uid").size(), 1u);
    std::ifstream wal(storeFile().string() + "-wal", std::ios::binary);
    std::string walBytes((std::istreambuf_iterator<char>(wal)), std::istreambuf_iterator<char>());
    // The planted journal was one run of 100 bytes of 0x02, so finding that run here would mean
    // the new store had taken over the old journal.
    EXPECT_EQ(walBytes.find(std::string(100, '\x02')), std::string::npos) << "the old journal went with its file";
    // The local pointer goes first; otherwise it would keep this manager, and its hold on the
    // file, alive into the next round.
    manager.reset();
    platform::resetAllSingletons();
  }
}

namespace {

// A store of `count` rows, closed.
void storeWithRows(int count, std::size_t bodySize = 10) {
  std::vector<nlohmann::json> rows;
  // Row 7, for example, gets uid "7", seq 7 and a body of bodySize letters, so uids are unique and
  // the file size follows from count and bodySize.
  for (int i = 0; i < count; ++i) rows.push_back({{"uid", std::to_string(i)}, {"seq", i}, {"body", std::string(bodySize, 'b')}});
  bool done = false;
  CoreDataManager::sharedInstance()->saveEntities(rows, "TestMessage", false, false, [&](auto list) {
    EXPECT_TRUE(list) << list.error().describe();
    done = true;
  });
  mztest::settle();
  ASSERT_TRUE(done);
  // Closing makes the next sharedInstance() open the file afresh, which the callers need in order
  // to damage it or to open it under a fault.
  platform::resetAllSingletons();
}

}  // namespace

TEST_F(CoreDataManagerTest, AFullDiskOrAFailingDiskNeverCostsTheStore) {
  const std::vector<std::pair<const char*, mztest::FailingVfs::Fault>> faults = {
      {"full disk", mztest::FailingVfs::Fault::FullDisk},
      {"read error", mztest::FailingVfs::Fault::ReadError},
      {"no permission", mztest::FailingVfs::Fault::NoPermission},
  };
  // Filled while the disk still works, so these 100 rows are committed before the first fault.
  storeWithRows(100);
  for (const auto& [name, fault] : faults) {
    SCOPED_TRACE(name);
    {
      // The inner block limits the fault to the opening and the save; it has ended by the time the
      // rows are counted below.
      mztest::FailingVfs failing(fault);
      mztest::LogCapture log;
      auto manager = CoreDataManager::sharedInstance();
      // The opening or the first save fails; either way nothing is set aside.
      manager->saveEntities({{{"uid", "new"}}}, "TestMessage", false, false, [](auto) {});
      mztest::settle();
      // A fault of the disk says nothing about the content of the file, so it must not trigger the
      // recovery meant for damage.
      EXPECT_FALSE(log.contains("set aside"));
      manager.reset();
      platform::resetAllSingletons();
    }
    EXPECT_FALSE(std::filesystem::exists(storeFile().string() + ".damaged-1"));
    // Space back: every committed row is still there.
    auto rows = storedRows("TestMessage", "uid");
    // A lower bound, because only the 100 rows committed earlier are at stake; a row left by the
    // attempted save would not matter.
    EXPECT_GE(rows.size(), 100u);
    // The count above opened the store again, so it is closed for the next fault to meet a new
    // opening.
    platform::resetAllSingletons();
  }
}

TEST_F(CoreDataManagerTest, ASecondInstanceIsRefusedAndTouchesNothing) {
  auto first = CoreDataManager::sharedInstance();
  saveRows({{{"uid", "1"}, {"seq", 1}}, {{"uid", "2"}, {"seq", 2}}});
  // Another process on the same home: a coordinator of its own on the same file.
  auto second = platform::PersistentStoreCoordinator::create(first->managedObjectModel());
  ASSERT_TRUE(second);
  // Even the opening that may recover a damaged file has to treat a store in use as a plain
  // refusal, or a second instance could move the file away from under the first.
  auto refused = (*second)->addRecoverableStore(storeFile());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, platform::PersistentStoreCoordinator::kStoreInUse);
  EXPECT_NE(refused.error().message.find("in use by another instance"), std::string::npos);
  EXPECT_FALSE((*second)->hasStore());
  EXPECT_FALSE(std::filesystem::exists(storeFile().string() + ".damaged-1"));
  // The first manager still serves both of its rows after the refusal.
  EXPECT_EQ(storedRows("TestMessage", "uid").size(), 2u);
}

TEST_F(CoreDataManagerTest, ASecondProcessIsRefusedWhileTheFirstHoldsTheStore) {
  auto first = CoreDataManager::sharedInstance();
  saveRows({{{"uid", "1"}, {"seq", 1}}});
  const auto lockPath = storeFile().string() + ".lock";
  const pid_t child = ::fork();
  // An flock belongs to the open file description, so the child opens the path anew: the
  // descriptor inherited through fork would share the parent's lock and meet no conflict. LOCK_NB
  // keeps the child from waiting for ever while the parent waits for it. Exit code 0 means the
  // lock was refused, 1 that it was free or the file could not be opened. _exit skips the exit
  // handlers and stream buffers copied from the parent.
  if (child == 0) {
    // Only what is safe after fork: is the lock free?
    int fd = ::open(lockPath.c_str(), O_RDWR);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could take the store's lock";
}

TEST_F(CoreDataManagerTest, CorruptionFoundAtRunTimeSetsTheStoreAsideOnce) {
  // 100 bodies of 3000 bytes make at least 300000 bytes, more than 73 pages of 4096, so all pages
  // overwritten below lie inside the file.
  storeWithRows(100, 3000);
  {
    // Damage data pages; the header and the schema page stay intact, so the opening works.
    std::fstream file(storeFile(), std::ios::in | std::ios::out | std::ios::binary);
    // Hits pages 4, 7, 10 and so on up to 37, twelve in all, counted from zero: page 4 starts at
    // byte 16384.
    for (std::streamoff page = 4; page < 40; page += 3) {
      file.seekp(page * 4096);
      file << std::string(4096, '\xA5');
    }
  }
  mztest::LogCapture log;
  auto manager = CoreDataManager::sharedInstance();
  // The opening has to succeed here, so that the damage is first met by the fetch and not by the
  // recovery at opening.
  ASSERT_TRUE(manager->persistentStoreCoordinator()->hasStore());
  EXPECT_FALSE(manager->fetchAllInfoWithEntity("TestMessage", nullptr).has_value()) << "the damaged read fails";
  // From then on a fresh store serves.
  saveRows({{{"uid", "after"}, {"seq", 1}}});
  EXPECT_EQ(storedRows("TestMessage", "uid").size(), 1u);
  // One report for the whole sequence: the fetch finds the damage, and the later save and read
  // work on the fresh store without reporting it again.
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) { return l.find("the cache store is damaged") != std::string::npos; }),
            1);
  EXPECT_TRUE(std::filesystem::exists(storeFile().string() + ".damaged-1"));
}

TEST_F(CoreDataManagerTest, TheStoreItsJournalAndItsFoldersAreTheUsersAlone) {
  // With the folder gone the manager has to create it, so the mode checked below is the one it
  // sets and not one left by the test environment.
  std::filesystem::remove_all(platform::AppPaths::documents());
  auto manager = CoreDataManager::sharedInstance();
  // A write is needed for the journal to exist when its mode is read.
  saveRows({{{"uid", "1"}, {"seq", 1}}});
  using std::filesystem::perms;
  auto mode = [](const std::filesystem::path& p) { return std::filesystem::status(p).permissions() & perms::all; };
  // Mode 0700: the owner may list and enter the folder, group and others nothing.
  EXPECT_EQ(mode(platform::AppPaths::documents()), perms::owner_all);
  for (const char* suffix : {"", "-wal", ".lock"}) {
    SCOPED_TRACE(suffix);
    const std::filesystem::path file = storeFile().string() + suffix;
    ASSERT_TRUE(std::filesystem::exists(file));
    // Mode 0600 on each of the three files; the journal matters as much as the store, since it
    // holds row content too.
    EXPECT_EQ(mode(file), perms::owner_read | perms::owner_write);
  }
}

TEST_F(CoreDataManagerTest, StoreOfAnOlderModelVersionOpensWithItsRows) {
  {
    // The older model has the same name but only the uid attribute, so the manager's model adds
    // attributes such as seq and body. The block ends the old context and coordinator before the
    // manager opens the file.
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
    // Here uid is an integer where the manager's model uses a string. Unlike an added attribute,
    // this change of type is not migrated.
    ASSERT_TRUE(incompatible.addEntity({"TestMessage", {{"uid", platform::AttributeType::Integer64, true, false, {}}}, {}}));
    auto coordinator = platform::PersistentStoreCoordinator::create(incompatible);
    ASSERT_TRUE((*coordinator)->addPersistentStore(storeFile()));
    auto context = platform::ManagedObjectContext::create(platform::ManagedObjectContext::ConcurrencyType::MainQueue, *coordinator);
    ASSERT_TRUE((*context->insertNewObject("TestMessage"))->setValue("uid", std::int64_t{5}));
    ASSERT_TRUE(context->save());
  }
  mztest::LogCapture log;
  auto manager = CoreDataManager::sharedInstance();
  // The store is renamed as a damaged one would be, so its old content remains on disk while the
  // app starts with no rows.
  EXPECT_TRUE(log.contains("set aside as CacheModel.sqlite.damaged-1"));
  EXPECT_TRUE(manager->persistentStoreCoordinator()->hasStore());
  EXPECT_TRUE(storedRows("TestMessage", "uid").empty());
}

TEST_F(CoreDataManagerTest, WhenTheStoreCannotBeOpenedTheAppRunsWithoutAStore) {
  // A folder in the file's place cannot be opened; it is not damage, so it stays as it is.
  std::filesystem::create_directories(storeFile() / "inside");
  mztest::LogCapture log;
  auto manager = CoreDataManager::sharedInstance();
  EXPECT_TRUE(log.contains("Error: "));
  EXPECT_TRUE(std::filesystem::exists(storeFile() / "inside"));
  EXPECT_FALSE(manager->persistentStoreCoordinator()->hasStore());

  EXPECT_FALSE(manager->fetchAllInfoWithEntity("TestMessage", nullptr).has_value());
  bool done = false;
  // The completion has to be called even without a store, otherwise a caller waiting for it would
  // never learn of the failure.
  manager->saveEntities({{{"uid", "1"}}}, "TestMessage", true, false, [&](auto list) {
    EXPECT_FALSE(list.ok());
    // error() is read only when the list is a failure. A success yields false here and passes,
    // leaving the check above to report it.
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
  // The test keeps this object of the main context and reads it again later, so a change in seq
  // can come only from a merge, not from a new fetch.
  auto row = shown->front();

  auto worker = manager->backgroundManagedObjectContext();
  // performAndWait returns after the block, so the save is complete before the main context is
  // examined. A failed ASSERT inside leaves only the lambda.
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
  std::vector<StoreValue> values;
  // Saved values are positional, so they are collected in the order of the entity's attributes
  // before the one at the index of seq is replaced.
  for (std::size_t i = 0; i < row->entity().attributes.size(); ++i) values.push_back(row->valueAt(i));
  values.at(row->entity().attributeIndex("seq")) = std::int64_t{99};
  changed->updated.push_back(std::make_shared<const platform::SavedObject>(platform::SavedObject{row->objectID(), values, {}}));
  // Hands the notification straight to the manager, with a fresh copy of the change each time, so
  // that the cases differ only in sender and coordinator.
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

  // The two cases to be ignored come first: once the control has merged 99, an unwanted merge of
  // the same value could no longer be seen.
  post(manager->managedObjectContext().get(), manager->persistentStoreCoordinator());
  EXPECT_EQ(row->value("seq"), StoreValue(std::int64_t{1})) << "the main context's own save";
  post(outsider.get(), *otherStack);
  EXPECT_EQ(row->value("seq"), StoreValue(std::int64_t{1})) << "another coordinator";
  post(outsider.get(), manager->persistentStoreCoordinator());
  EXPECT_EQ(row->value("seq"), StoreValue(std::int64_t{99})) << "the control: a background save of ours merges";
}

// Saves that arrive before the main loop merges are merged together: the newest values of a row
// win, whatever the order of the rows, and a deletion still removes its row.
TEST_F(CoreDataManagerTest, SavesWaitingForTheMainLoopAreMergedNewestLast) {
  saveRows({{{"uid", "1"}, {"seq", 1}}, {{"uid", "2"}, {"seq", 1}}, {{"uid", "3"}, {"seq", 1}}});
  auto manager = CoreDataManager::sharedInstance();
  auto rows = *manager->fetchAllInfoWithEntity("TestMessage", nullptr);
  ASSERT_EQ(rows.size(), 3u);
  // The fetch asks for no order, so the rows are sorted by uid to make rows[0], rows[1] and
  // rows[2] the uids "1", "2" and "3".
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return platform::compareStoreValues(a->value("uid"), b->value("uid")) < 0; });

  auto worker = manager->backgroundManagedObjectContext();
  auto set = [&](const std::string& uid, std::int64_t seq) {
    // Each call makes a save of its own, so several notifications are waiting when the main loop
    // next runs.
    worker->performAndWait([&] {
      auto found = worker->execute({"TestMessage", platform::Predicate::equal("uid", uid), {}, std::nullopt});
      ASSERT_TRUE(found && found->size() == 1u);
      ASSERT_TRUE(found->front()->setValue("seq", seq));
      ASSERT_TRUE(worker->save());
    });
  };
  set("1", 2);
  set("2", 5);
  set("1", 3);
  worker->performAndWait([&] {
    auto found = worker->execute({"TestMessage", platform::Predicate::equal("uid", std::string("3")), {}, std::nullopt});
    ASSERT_TRUE(found && found->size() == 1u);
    worker->deleteObject(found->front());
    ASSERT_TRUE(worker->save());
  });
  set("2", 6);
  // Five saves are done by now: uid "1" went to 2 and then 3, uid "2" to 5 and then 6, and uid "3"
  // was deleted.
  EXPECT_EQ(rows[0]->value("seq"), StoreValue(std::int64_t{1})) << "nothing merged before the main loop runs";
  mztest::settle();
  // Uid "1" was saved twice with a save of uid "2" in between; merging the older change last would
  // leave 2 here.
  EXPECT_EQ(rows[0]->value("seq"), StoreValue(std::int64_t{3}));
  EXPECT_EQ(rows[1]->value("seq"), StoreValue(std::int64_t{6}));
  EXPECT_TRUE(rows[2]->isDeleted());
}

TEST_F(CoreDataManagerTest, DeleteAllObjectsWipesTheEntityAndSavesNothingWhenEmpty) {
  auto manager = CoreDataManager::sharedInstance();
  {
    SaveCounter counter;
    mztest::LogCapture log;
    manager->deleteAllObjects("TestMessage");
    mztest::settle();
    // With no rows to delete there is no save, so observers are not woken for nothing.
    EXPECT_EQ(counter.saves, 0);
    EXPECT_TRUE(log.lines().empty());
  }
  saveRows({{{"uid", "1"}}, {{"uid", "2"}}});
  auto shown = manager->fetchAllInfoWithEntity("TestMessage", nullptr);
  ASSERT_EQ(shown->size(), 2u);
  // Created after the rows were saved, so that it counts the deletion alone.
  SaveCounter counter;
  manager->deleteAllObjects("TestMessage");
  mztest::settle();
  // Both rows go in a single save, not one save per row.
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
  // Sharing the coordinator is what lets saves of these contexts be merged into the main context.
  EXPECT_EQ(one->persistentStoreCoordinator(), manager->persistentStoreCoordinator());
}
