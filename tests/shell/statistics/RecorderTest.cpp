/*
 * Follows events through the recorder: they wait in the event store, leave it as one batch that
 * becomes a stored request, and the connection queue posts the stored requests one after another,
 * deleting each when it is answered with 200. The tests set a batch off by the threshold, a flush,
 * a life cycle notification or a new user id, and compare what reached the loopback server.
 * getEventCount counts events still waiting for a batch, stored() the requests still waiting for
 * delivery. Counters in the user defaults decide when a verification request follows.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Singletons.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/BackgroundTasks.h"
#include "tests/shell/statistics/StatisticsTestSupport.h"

namespace {

using nlohmann::json;
using statstest::record;
using statstest::StatisticsTest;

using Names = std::vector<std::string>;

TEST_F(StatisticsTest, BatchesLeaveWhenTheyReachTheThreshold) {
  // 19 events, one below the threshold of 20, so nothing may leave yet; the page end below is the
  // twentieth.
  for (int i = 1; i < 20; ++i) PLHarrowenStatistics::trackPageBegin("P" + std::to_string(i));
  EXPECT_EQ(QuorvinDB::sharedInstance().getEventCount(), 19u);
  EXPECT_EQ(stored(), 0u);
  PLHarrowenStatistics::trackPageEnd("P");
  ASSERT_TRUE(deliveredCount(1));
  const auto sent = requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].gzipped);
  EXPECT_EQ(sent[0].path, "/app/active");
  EXPECT_EQ(sent[0].eventNames().size(), 20u);
  EXPECT_EQ(sent[0].data["events"][0]["details"], json({{"ui_id", "P1"}}));
  EXPECT_EQ(sent[0].data["os_info"], "iOS8.0");
  EXPECT_EQ(sent[0].data["client_id"], "com.novra.mzv");
  EXPECT_FALSE(sent[0].data.contains("user_id"));
  EXPECT_EQ(stored(), 0u);

  PLHarrowenStatistics::setEventSendThreshold(3);  // never below 5
  // The 3 is raised to 5, so the five events that follow make exactly one batch.
  EXPECT_EQ(recorder().eventSendThreshold(), 5);
  for (int i = 0; i < 5; ++i) PLHarrowenStatistics::trackEvent("e" + std::to_string(i));
  ASSERT_TRUE(deliveredCount(2));
  EXPECT_EQ(requests()[1].eventNames(), (Names{"e0", "e1", "e2", "e3", "e4"}));
}

TEST_F(StatisticsTest, LifeCycleMovesFlushAndTerminationWaitsForTheNextRun) {
  recorder().recordEvent(record("waiting"));
  // Going to the background adds its own event and then flushes, so both leave in one request.
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidEnterBackgroundNotification);
  ASSERT_TRUE(deliveredCount(1));
  EXPECT_EQ(requests()[0].eventNames(), (Names{"waiting", "app_to_bg"}));
  EXPECT_TRUE(recorder().isInBackground());
  platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillEnterForegroundNotification);
  ASSERT_TRUE(deliveredCount(2));
  EXPECT_EQ(requests()[1].eventNames(), (Names{"app_resume"}));

  platform::NotificationCenter::defaultCenter().post(platform::kApplicationWillTerminateNotification);
  // The termination event is only written to the store; it leaves in the next run, when
  // sendAllEvents is called.
  EXPECT_EQ(QuorvinDB::sharedInstance().getEventCount(), 1u);
  platform::resetAllSingletons();  // the next run
  PLHarrowenStatistics::setHostUrl(server->url());
  PLHarrowenStatistics::sendAllEvents();
  ASSERT_TRUE(deliveredCount(3));
  EXPECT_EQ(requests()[2].eventNames(), (Names{"app_kill"}));
}

TEST_F(StatisticsTest, ANewUserIdSendsTheWaitingEventsUnderTheOldOne) {
  PLHarrowenStatistics::setUserId("u1");
  recorder().recordEvent(record("a"));
  // Setting the same id again is no change and must not flush.
  PLHarrowenStatistics::setUserId("u1");
  // Leaves time for a wrongly sent request to arrive; without it the check for none could pass too
  // early.
  mztest::settle();
  EXPECT_TRUE(requests().empty());
  PLHarrowenStatistics::setUserId("u2");
  ASSERT_TRUE(deliveredCount(1));
  // The batch is made before the new id takes effect, so "a" still goes out as u1.
  EXPECT_EQ(requests()[0].data["user_id"], "u1");
  recorder().recordEvent(record("b"), true);
  ASSERT_TRUE(deliveredCount(2));
  EXPECT_EQ(requests()[1].data["user_id"], "u2");
}

TEST_F(StatisticsTest, OnlyA200DeliversAndAnUndeliveredBatchIsResentWithANewCode) {
  // 201 and 204 are successes in HTTP, yet here they leave the request stored just as 500 does.
  for (int status : {201, 204, 500}) {
    SCOPED_TRACE(status);
    // A new server for each turn starts the request count at zero; its address must then be set
    // again.
    server = std::make_unique<mztest::TestStatisticsServer>();
    PLHarrowenStatistics::setHostUrl(server->url());
    server->answerNext({status});
    recorder().recordEvent(record("x"), true);
    // Means only that the request arrived and its exchange is over, not that it was accepted: the
    // record is still stored.
    ASSERT_TRUE(deliveredCount(1));
    EXPECT_EQ(stored(), 1u);
    mztest::TestEnvironment::advance(std::chrono::seconds(3));
    PLHarrowenStatistics::sendAllEvents();  // empty event queue: wakes the request queue
    ASSERT_TRUE(deliveredCount(2));
    const auto sent = requests();
    EXPECT_EQ(sent[1].eventNames(), Names{"x"});
    // Three seconds on the test clock show as 3000 ms: the time is stamped at each sending, not
    // when the request is stored, and the verify code changes along with it.
    EXPECT_EQ(sent[1].data["request_time"].get<std::int64_t>() - sent[0].data["request_time"].get<std::int64_t>(), 3000);
    EXPECT_NE(sent[1].data["verify_code"], sent[0].data["verify_code"]);
    EXPECT_EQ(stored(), 0u);
  }
}

TEST_F(StatisticsTest, ADeadServerKeepsTheRecordAndReleasesTheBackgroundTask) {
  // Copied first, because the server that gives the address is destroyed on the next line.
  const auto url = server->url();
  server.reset();  // nothing listens there any more
  PLHarrowenStatistics::setHostUrl(url);
  recorder().recordEvent(record("x"), true);
  EXPECT_EQ(platform::BackgroundTasks::shared().count(), 1u);
  // Asks the queue directly: deliveredCount would go through the server pointer, which is null
  // here.
  ASSERT_TRUE(mztest::runUntil([] { return !QuorvinConnectionQueue::sharedInstance().isSending(); }));
  EXPECT_EQ(stored(), 1u);
  EXPECT_EQ(platform::BackgroundTasks::shared().count(), 0u);
}

TEST_F(StatisticsTest, RequestsLeaveOneAtATimeInTheOrderStored) {
  // With the answers held back, the first request stays in flight while the second is stored
  // behind it.
  server->hold();
  recorder().recordEvent(record("first"), true);
  recorder().recordEvent(record("second"), true);
  ASSERT_TRUE(server->waitForRequests(1));
  // The request in flight is counted too, since it is deleted only after its answer.
  EXPECT_EQ(stored(), 2u);
  server->release();
  ASSERT_TRUE(deliveredCount(2));
  EXPECT_EQ(server->mostAtOnce(), 1);
  EXPECT_EQ(requests()[0].eventNames(), Names{"first"});
  EXPECT_EQ(requests()[1].eventNames(), Names{"second"});
}

TEST_F(StatisticsTest, RequestsOfAnEarlierRunWaitForTheFirstTickAndGoFirst) {
  // Stored directly and not through the recorder, so nothing starts the sending.
  QuorvinDB::sharedInstance().addToQueue(QuorvinConnectionQueue::postByEvents(json::array({record("old")})));
  platform::resetAllSingletons();
  PLHarrowenStatistics::setHostUrl(server->url());
  mztest::settle();
  EXPECT_TRUE(requests().empty());
  // Sending at once wakes the queue, which takes the older request first.
  PLHarrowenStatistics::trackEvent("new", nullptr, true);
  ASSERT_TRUE(deliveredCount(2));
  EXPECT_EQ(requests()[0].eventNames(), Names{"old"});
  EXPECT_EQ(requests()[1].eventNames(), Names{"new"});
}

TEST_F(StatisticsTest, ADamagedStoredRequestIsDroppedAndTheNextOneSent) {
  auto context = QuorvinDB::sharedInstance().newManagedObjectContext();
  context->performAndWait([&] {
    // Valid JSON, but a string and not an object, so it can be read yet makes no request. It is
    // stored first, so it stands ahead of the good one.
    ASSERT_TRUE(context->insertNewObject("Data", {{"post", std::string("\"not a record\"")}}));
    ASSERT_TRUE(context->save());
  });
  mztest::LogCapture log;
  recorder().recordEvent(record("after"), true);
  ASSERT_TRUE(deliveredCount(1));
  EXPECT_EQ(requests()[0].eventNames(), Names{"after"});
  EXPECT_TRUE(log.contains("statistics request dropped"));
  EXPECT_EQ(stored(), 0u);
}

TEST_F(StatisticsTest, DeliveredBatchesAreCountedAndVerifiedPastTheThreshold) {
  PLHarrowenStatistics::startSendingVerificationRequests();
  auto& defaults = platform::UserDefaults::standard();
  // Ten below the threshold of 2000: the batch of 20 brings the sum to 2010 and sets off a
  // verification request.
  defaults.set(QuorvinConnectionQueue::kVerifyInfoKey, {{"start_time", 1000}, {"sum", 1990}, {"end_time", 5000}});
  json batch = json::array();
  // The times run from 8981 to 9000. The last one becomes the new end_time, while start_time keeps
  // the 1000 already counted.
  for (int i = 0; i < 20; ++i) batch.push_back(record("e", 8981 + i));
  recorder().recordEvents(batch, true);
  ASSERT_TRUE(deliveredCount(2));
  const auto verify = requests()[1];
  ASSERT_TRUE(verify.isVerification());
  EXPECT_TRUE(verify.verified);
  EXPECT_EQ(verify.fields.at("start_time"), "1000");
  EXPECT_EQ(verify.fields.at("sum"), "2010");
  EXPECT_EQ(verify.fields.at("end_time"), "9000");
  // The counters are removed once the verification is sent, so the next batch starts a new count
  // from its own first event.
  EXPECT_FALSE(defaults.contains(QuorvinConnectionQueue::kVerifyInfoKey));

  // Below the threshold the counters only grow; a verification request adds nothing to them.
  recorder().recordEvents(json::array({record("a", 10), record("b", 20), record("c", 30)}), true);
  ASSERT_TRUE(deliveredCount(3));
  // Three events counted from a clean start: the first time is 10, the last 30.
  EXPECT_EQ(defaults.object(QuorvinConnectionQueue::kVerifyInfoKey), json({{"start_time", 10}, {"sum", 3}, {"end_time", 30}}));
  PLHarrowenStatistics::sendVerificationRequrest();
  ASSERT_TRUE(deliveredCount(4));
  EXPECT_EQ(requests()[3].fields.at("sum"), "3");
  PLHarrowenStatistics::sendVerificationRequrest();  // nothing counted: nothing sent
  mztest::settle();
  EXPECT_EQ(stored(), 0u);
  // Both checks are needed: an empty store alone would also fit a fifth request that had already
  // been delivered.
  EXPECT_EQ(requests().size(), 4u);
}

TEST_F(StatisticsTest, WithVerificationOffNothingIsCounted) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.set(QuorvinConnectionQueue::kVerifyInfoKey, {{"start_time", 1}, {"sum", 1}, {"end_time", 1}});
  PLHarrowenStatistics::stopSendingVerificationRequests();
  // Stopping also throws away what was counted so far.
  EXPECT_FALSE(defaults.contains(QuorvinConnectionQueue::kVerifyInfoKey));
  recorder().recordEvent(record("x"), true);
  ASSERT_TRUE(deliveredCount(1));
  EXPECT_FALSE(defaults.contains(QuorvinConnectionQueue::kVerifyInfoKey));
}

}  // namespace
