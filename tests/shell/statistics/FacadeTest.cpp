/*
 * Exercises the static calls through which the application reports its events: they build or
 * refuse records, hold them for a batch or send them at once. Tests that need delivery use the
 * fixture's loopback server and compare the bodies that arrived; the others read return values or
 * the state of the recorder and the store. The user defaults carry the marks that outlive a run,
 * so clearing them stands for a new installation.
 */
#include "account/MZKeyChainController.h"
#include "platform/foundation/Singletons.h"
#include "shell/statistics/PLHarrowenStatisticsChain.h"
#include "tests/shell/statistics/StatisticsTestSupport.h"

namespace {

using nlohmann::json;
using statstest::StatisticsTest;
using Names = std::vector<std::string>;

TEST(StatisticsFacade, EventRecordsCarryTheirNameTimeAndOnlyRealDetails) {
  EXPECT_TRUE(PLHarrowenStatistics::eventByName("").is_null());
  const auto bare = PLHarrowenStatistics::eventByName("x", json::object());
  // The time is 2026-01-01 00:00:00 UTC in milliseconds, where the test clock stands. An empty
  // details object leaves no "details" key at all.
  EXPECT_EQ(bare, json({{"event", "x"}, {"event_time", 1767225600000}}));
  EXPECT_EQ(PLHarrowenStatistics::eventByName("x", {{"a", 1}})["details"], json({{"a", 1}}));
  PLHarrowenStatistics::trackEvent("", {{"a", 1}}, true);
  PLHarrowenStatistics::trackPageBegin("");
  // The two counts are added because an event may wait singly or, when sent at once as the third
  // argument above asks, inside a stored request.
  EXPECT_EQ(QuorvinDB::sharedInstance().getEventCount() + QuorvinDB::sharedInstance().getQueueCount(), 0u);
}

// The facade's setting and the recorder's active threshold are separate values. Setting 100 stores
// 500, yet the recorder stays at 2000 until sending is started again; stopping sets the recorder
// to -1.
TEST(StatisticsFacade, TheVerificationThresholdIsClampedAndAppliedOnlyWhenStarted) {
  PLHarrowenStatistics::startSendingVerificationRequests();
  EXPECT_EQ(Quorvin::sharedInstance().verificationThreshold(), 2000);
  PLHarrowenStatistics::setVerificationThreshold(100);
  EXPECT_EQ(PLHarrowenStatistics::verificationThreshold(), 500);
  EXPECT_EQ(Quorvin::sharedInstance().verificationThreshold(), 2000);
  PLHarrowenStatistics::startSendingVerificationRequests();
  EXPECT_EQ(Quorvin::sharedInstance().verificationThreshold(), 500);
  PLHarrowenStatistics::stopSendingVerificationRequests();
  EXPECT_EQ(Quorvin::sharedInstance().verificationThreshold(), -1);
}

TEST(StatisticsFacade, TheDeviceInfoChangeIsSeenOnce) {
  EXPECT_TRUE(PLHarrowenStatistics::deviceInfoChanged());
  EXPECT_FALSE(PLHarrowenStatistics::deviceInfoChanged());
  // Replaces the remembered device info, so the next comparison finds a difference again.
  platform::UserDefaults::standard().set(PLHarrowenStatistics::kDeviceInfoKey, "{}");
  EXPECT_TRUE(PLHarrowenStatistics::deviceInfoChanged());
}

TEST(StatisticsFacade, PageNamesAreClassNames) {
  struct MZShopViewController {
    virtual ~MZShopViewController() = default;
  };
  MZShopViewController screen;
  const MZShopViewController* none = nullptr;
  // Searched for rather than compared, since the name of a class local to a test may come with its
  // scope or in mangled form.
  EXPECT_NE(PLHarrowenStatistics::uiName(&screen)->find("MZShopViewController"), std::string::npos);
  EXPECT_FALSE(PLHarrowenStatistics::uiName(none));
}

TEST_F(StatisticsTest, FirstLaunchIsSentOncePerInstallation) {
  PLHarrowenStatisticsChain::sharedManager().plHarrowenStatisticsInit();
  PLHarrowenStatisticsChain::sharedManager().appFirstLaunchEvent();
  ASSERT_TRUE(deliveredCount(1));
  EXPECT_EQ(requests()[0].eventNames(), Names{"first_launch"});
  // This mark is what makes the later calls return false.
  EXPECT_EQ(platform::UserDefaults::standard().string(PLHarrowenStatistics::kFirstLaunchKey), "tracked");
  EXPECT_FALSE(PLHarrowenStatistics::trackAppFirstLaunchEvent());
  EXPECT_FALSE(PLHarrowenStatistics::trackAppFirstLaunchEvent(std::nullopt));

  platform::UserDefaults::standard().clear();  // the application was deleted
  platform::resetAllSingletons();
  PLHarrowenStatistics::setHostUrl(server->url());
  EXPECT_TRUE(PLHarrowenStatistics::trackAppFirstLaunchEvent());
  // The server lives on through the reset, so its count goes on from the first launch.
  ASSERT_TRUE(deliveredCount(2));
  EXPECT_EQ(requests()[1].eventNames(), Names{"first_launch"});
}

TEST_F(StatisticsTest, RegistrationAndShopCreationAreSentAtOnce) {
  auto& chain = PLHarrowenStatisticsChain::sharedManager();
  chain.registerAccountEventWithAdminId(std::nullopt);
  chain.createShopEventWithTeamId(std::nullopt);
  // Gives a wrongly sent request time to arrive; it would then take the place of sent[0] below.
  mztest::settle();
  EXPECT_EQ(stored(), 0u);
  // The account name in the keychain becomes the "phone" detail of the registration.
  MZKeyChainController::putAccountWithName(std::string("13800000000"));
  chain.registerAccountEventWithAdminId(77);
  chain.createShopEventWithTeamId(901);
  ASSERT_TRUE(deliveredCount(2));
  const auto sent = requests();
  EXPECT_EQ(sent[0].data["events"][0]["details"], json({{"phone", "13800000000"}, {"admin_id", 77}}));
  EXPECT_EQ(sent[1].data["events"][0]["event"], "create_shop");
  EXPECT_EQ(sent[1].data["events"][0]["details"], json({{"mzv_id", 901}}));
}

TEST_F(StatisticsTest, AnAppLaunchRegistersTheDeviceAndFlushesEverything) {
  PLHarrowenStatistics::trackPageBegin("Home");
  PLHarrowenStatistics::trackAppLaunchEventWithIDFA(std::nullopt);
  // The device registration travels alone and first; the waiting page event then leaves together
  // with the launch.
  ASSERT_TRUE(deliveredCount(2));
  const auto sent = requests();
  EXPECT_EQ(sent[0].eventNames(), Names{"device_register"});
  const auto info = sent[0].data["events"][0]["details"];
  for (const char* key : {"device", "os", "os_version", "resolution", "locale", "client_version"}) {
    EXPECT_TRUE(info.contains(key)) << key;
  }
  EXPECT_EQ(info["resolution"], "640x1136");
  EXPECT_FALSE(info.contains("carrier"));
  EXPECT_EQ(sent[1].eventNames(), (Names{"page_begin", "app_launch"}));
  EXPECT_FALSE(sent[1].data["events"][1].contains("details"));

  PLHarrowenStatistics::trackAppLaunchEventWithIDFA("IDFA-1");
  // The second launch adds two more requests. No page event waits this time, so the launch stands
  // first in the last one.
  ASSERT_TRUE(deliveredCount(4));
  EXPECT_EQ(requests()[3].data["events"][0]["details"], json({{"idfa", "IDFA-1"}}));
}

}  // namespace
