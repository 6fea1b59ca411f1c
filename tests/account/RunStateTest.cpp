// The state kept while the program runs, with its owners: the account's shops, what the push
// service was told, the notice centre's kept page. Each starts empty at launch and holds what it
// was given until the next one.
#include <gtest/gtest.h>

#include <thread>

#include "account/MZAccountShops.h"
#include "account/MZPushRegistration.h"
#include "platform/foundation/Singletons.h"
#include "service/MZKeptNotices.h"

namespace {

void expectLaunchState() {
  EXPECT_FALSE(MZAccountShops::sharedInstance().sections().has_value());
  EXPECT_FALSE(MZKeptNotices::sharedInstance().page().has_value());
  EXPECT_FALSE(MZPushRegistration::sharedInstance().tokenSent());
  EXPECT_FALSE(MZPushRegistration::sharedInstance().emptyTokenCleared());
}

TEST(RunState, StartsEmptyAndHoldsWhatIsSetUntilTheNextLaunch) {
  expectLaunchState();
  MZAccountShops::sharedInstance().keep(MZAccountShops::Sections(2));
  MZKeptNotices::sharedInstance().keep({});
  MZPushRegistration::sharedInstance().tokenRegistered();
  EXPECT_EQ(MZAccountShops::sharedInstance().sections()->size(), 2u);
  EXPECT_TRUE(MZKeptNotices::sharedInstance().page().has_value());

  MZKeptNotices::sharedInstance().forget();
  EXPECT_FALSE(MZKeptNotices::sharedInstance().page().has_value());
  EXPECT_TRUE(MZAccountShops::sharedInstance().sections().has_value()) << "each owner forgets only its own";

  platform::resetAllSingletons();
  expectLaunchState();
}

// What each event does to the push registration, from what the service was told before.
TEST(RunState, ThePushRegistrationFollowsWhatTheServiceWasTold) {
  using Event = void (MZPushRegistration::*)();
  struct Case {
    const char* name;
    Event before;  // null: nothing told yet
    Event event;
    bool sent, cleared;
  };
  const std::vector<Case> cases = {
      {"registered after a withdrawal", &MZPushRegistration::emptyTokenWithdrawn, &MZPushRegistration::tokenRegistered, true, false},
      {"withdrawn after a registration", &MZPushRegistration::tokenRegistered, &MZPushRegistration::emptyTokenWithdrawn, false, true},
      {"a new sign-in registers again", &MZPushRegistration::tokenRegistered, &MZPushRegistration::signedIn, false, false},
      {"a new sign-in withdraws again", &MZPushRegistration::emptyTokenWithdrawn, &MZPushRegistration::signedIn, false, false},
      {"another shop registers again", &MZPushRegistration::tokenRegistered, &MZPushRegistration::shopChanged, false, false},
      {"another shop keeps a withdrawal", &MZPushRegistration::emptyTokenWithdrawn, &MZPushRegistration::shopChanged, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::resetAllSingletons();
    auto& push = MZPushRegistration::sharedInstance();
    if (c.before) (push.*c.before)();
    (push.*c.event)();
    EXPECT_EQ(push.tokenSent(), c.sent);
    EXPECT_EQ(push.emptyTokenCleared(), c.cleared);
  }
}

TEST(RunState, FirstUseFromSeveralThreadsMakesOneInstance) {
  std::vector<MZKeptNotices*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &MZKeptNotices::sharedInstance(); });
  }
  for (auto& t : threads) t.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
