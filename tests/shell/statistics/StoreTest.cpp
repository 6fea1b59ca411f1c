/*
 * Tests the database under the statistics library: single events that wait for a batch, and whole
 * requests that wait for delivery. Rows go in through the event queue, the store or, for damaged
 * ones, a raw context, and are read back, at times after a reset that stands for a restart. The
 * last tests cover the file's place on disk and a file that cannot be opened.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Singletons.h"
#include "shell/statistics/QuorvinDB.h"
#include "shell/statistics/QuorvinEventQueue.h"
#include "shell/statistics/QuorvinStoreEntities.h"
#include "tests/support/TestEnvironment.h"

namespace {

using nlohmann::json;

TEST(StatisticsStore, ABatchedEventOutlivesARestart) {
  QuorvinEventQueue queue;
  queue.recordEvent({{"event", "page_begin"}, {"event_time", 5}, {"details", {{"ui_id", "X"}}}});
  platform::resetAllSingletons();
  // A second queue object finds the event, so it must have come from the store and not from
  // memory.
  QuorvinEventQueue again;
  EXPECT_EQ(again.eventArray(), json::array({{{"event", "page_begin"}, {"event_time", 5}, {"details", {{"ui_id", "X"}}}}}));
  // Reading the array takes the events out of the store.
  EXPECT_EQ(again.count(), 0u);
}

TEST(StatisticsStore, RequestsAreKeptUntilDeletedAndEmptyOnesAreNotKept) {
  auto& store = QuorvinDB::sharedInstance();
  store.addToQueue(json::object());
  store.addToQueue(nullptr);
  EXPECT_EQ(store.getQueueCount(), 0u);
  store.addToQueue({{"n", 1}});
  store.addToQueue({{"n", 2}});
  // Reading the requests removes nothing; they come in the order added and stay until deleted one
  // by one.
  auto queue = store.getQueue();
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ((*quorvin_store::requestRecord(*queue[0]))["n"], 1);
  store.deleteManagedObject(queue[0]);
  EXPECT_EQ(store.getQueueCount(), 1u);
  EXPECT_EQ((*quorvin_store::requestRecord(*store.getQueue()[0]))["n"], 2);
}

TEST(StatisticsStore, TheFileLiesInApplicationSupportMarkedForBackupTools) {
  QuorvinDB::sharedInstance().addToQueue({{"n", 1}});
  const auto file = platform::AppPaths::library() / "Application Support" / "Quorvin.sqlite";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(platform::AppPaths::documents() / "Quorvin.sqlite"));
  char value[16] = {};
  const auto size = getxattr(file.c_str(), QuorvinDB::kExcludeFromBackupAttribute, value, sizeof value);
  // errno has to be read right after the call, before another one can change it.
  if (size < 0 && errno == ENOTSUP) GTEST_SKIP() << "this file system keeps no extended attributes";
  // getxattr returns a length and adds no zero byte; an error counts as length 0 and so fails the
  // comparison.
  EXPECT_EQ(std::string(value, size > 0 ? size : 0), "false");
}

TEST(StatisticsStore, DamagedEventRowsAreDroppedWithoutHoldingBackTheOthers) {
  auto& store = QuorvinDB::sharedInstance();
  auto context = store.newManagedObjectContext();
  context->performAndWait([&] {
    // Cut-off JSON, put in before the good event, so that reading meets it first.
    ASSERT_TRUE(context->insertNewObject(quorvin_store::kEventEntity, {{"segmentation", std::string("[not a record")}}));
    ASSERT_TRUE(context->save());
  });
  QuorvinEventQueue queue;
  queue.recordEvent({{"event", "page_end"}, {"event_time", 1}});
  mztest::LogCapture log;
  EXPECT_EQ(queue.eventArray(), json::array({{{"event", "page_end"}, {"event_time", 1}}}));
  EXPECT_TRUE(log.contains("statistics event dropped"));
  // The damaged row is gone as well and will not turn up in the next batch.
  EXPECT_EQ(store.getEventCount(), 0u);
}

TEST(StatisticsStore, AStoreThatCannotOpenStoresNothingAndSaysWhy) {
  const auto folder = platform::AppPaths::library() / "Application Support";
  std::filesystem::create_directories(folder);
  // A folder where the file should be: SQLite cannot open it.
  std::filesystem::create_directories(folder / "Quorvin.sqlite");
  // Set up before the first use of the store, which is when the failed opening is logged.
  mztest::LogCapture log;
  auto& store = QuorvinDB::sharedInstance();
  store.addToQueue({{"n", 1}});
  EXPECT_EQ(store.getQueueCount(), 0u);
  EXPECT_TRUE(log.contains("statistics store not opened"));
}

}  // namespace
