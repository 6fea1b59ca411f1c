/*
 * Checks that the ad tracking and analytics kits record what they are told, so that other code can
 * be tested by reading the record back. Calls go through shared instances, and the tests compare
 * whole lists, so each test needs instances without earlier records. Resetting all singletons
 * drops an installed replacement and its state.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Singletons.h"
#include "platform/kits/AdTrackingKit.h"
#include "platform/kits/AnalyticsKit.h"

namespace {

using platform::AdTrackingKit;
using platform::AnalyticsKit;

TEST(AdTrackingKit, RecordsEveryCallInOrder) {
  auto kit = AdTrackingKit::shared();
  kit->init("key", "AppStore");
  kit->onLogin("13800000000");
  kit->onRegister("13900000000");
  kit->onCustEvent1();
  const std::vector<AdTrackingKit::Call> expected = {{"init", {"key", "AppStore"}},
                                                     {"onLogin", {"13800000000"}},
                                                     {"onRegister", {"13900000000"}},
                                                     {"onCustEvent1", {}}};
  EXPECT_EQ(kit->calls(), expected);
}

TEST(AdTrackingKit, AnInstalledKitReceivesTheCallsAndAResetDropsIt) {
  struct Counting : AdTrackingKit {
    int logins = 0;
    // The override counts and does not call the base.
    void onLogin(const std::string&) override { ++logins; }
  };
  auto counting = std::make_shared<Counting>();
  AdTrackingKit::setShared(counting);
  AdTrackingKit::shared()->onLogin("a");
  EXPECT_EQ(counting->logins, 1);
  platform::resetAllSingletons();
  // The test still holds the replaced kit, so its address cannot be reused and the comparison is
  // reliable.
  EXPECT_NE(AdTrackingKit::shared(), counting);
  EXPECT_TRUE(AdTrackingKit::shared()->calls().empty());
}

TEST(AnalyticsKit, ServicesAreKeptApartByName) {
  AnalyticsKit::shared()->trackEvent("first_launch", "", {});
  AnalyticsKit::shared("pages")->trackEvent("reg", "l", {{"k", "v"}});
  const std::vector<AnalyticsKit::Event> app = {{"first_launch", "", {}}};
  const std::vector<AnalyticsKit::Event> mta = {{"reg", "l", {{"k", "v"}}}};
  EXPECT_EQ(AnalyticsKit::shared()->events(), app);
  EXPECT_EQ(AnalyticsKit::shared("pages")->events(), mta);
}

TEST(AnalyticsKit, KeepsTheNewestEventsInOrderWithoutGrowingForever) {
  auto kit = AnalyticsKit::shared();
  // Two and a half times the kept count, enough to pass the upper bound checked below. With a kept
  // count of 4, 10 events are recorded and 4 to 7 may remain.
  const int recorded = static_cast<int>(AnalyticsKit::kKeptEvents) * 5 / 2;
  for (int i = 0; i < recorded; ++i) kit->trackEvent("e" + std::to_string(i), "", {});
  const auto events = kit->events();
  ASSERT_GE(events.size(), AnalyticsKit::kKeptEvents);
  EXPECT_LT(events.size(), 2 * AnalyticsKit::kKeptEvents);
  for (std::size_t i = 0; i < events.size(); ++i) {
    // If 4 of 10 events remain, index 0 must be e6 (10 - 4) and index 3 must be e9 (10 - 1).
    ASSERT_EQ(events[i].name, "e" + std::to_string(recorded - static_cast<int>(events.size() - i))) << "the newest, oldest first";
  }
}

TEST(AnalyticsKit, RecordsSessionsAndCrashReports) {
  auto kit = AnalyticsKit::shared();
  // Reporting is off until someone turns it on.
  EXPECT_FALSE(kit->exceptionReportsEnabled());
  kit->setExceptionReportsEnabled(true);
  kit->sessionStarted("id", "appstore");
  EXPECT_TRUE(kit->exceptionReportsEnabled());
  ASSERT_EQ(kit->sessions().size(), 1u);
  EXPECT_EQ(kit->sessions()[0], std::make_pair(std::string("id"), std::string("appstore")));
}

}  // namespace
