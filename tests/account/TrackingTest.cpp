/*
 * Checks what the program reports about itself: the push token registration at the gateway, the
 * activity, launch, registration and shop creation pings, and the events handed to the ad tracking
 * and analytics kits. Several reports may go out only once, and marks kept in singletons, the
 * keychain or the user defaults decide whether a call still sends something. The tests therefore
 * often make the same call twice and count the requests. Pings are GET requests whose data sits in
 * the query, and they succeed only when an image comes back.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/AdTrackingKit.h"
#include "platform/kits/AnalyticsKit.h"
#include "service/MZAnalyticsServices.h"
#include "account/MZPushRegistration.h"
#include "tests/account/AccountTestSupport.h"
#include "account/MZTrackingPings.h"

namespace {

using accounttest::AccountTest;
using nlohmann::json;

constexpr const char* kClearPathSignedIn = "/gw/oauthentry/mzvpartner.app.active/1.0.0/delete";
constexpr const char* kSetPath = "/gw/oauthentry/mzvpartner.app.active/1.0.0/set";

// With no push token, the server is asked to drop the registration. The first success sets a mark
// that makes the second call send nothing.
TEST_F(AccountTest, AnEmptyPushTokenIsClearedOnceUntilARegistration) {
  http->on("POST", kClearPathSignedIn).json({{"response", {{"is_success", true}}}});
  EXPECT_EQ(MZPushRegistration::sharedInstance().storedToken(), "");
  MZPushRegistration::sharedInstance().sendApnsToken(MZPushRegistration::sharedInstance().storedToken(), true);
  mztest::settle();
  MZPushRegistration::sharedInstance().sendApnsToken("", true);
  mztest::settle();
  EXPECT_EQ(requestsTo(kClearPathSignedIn).size(), 1u);
  EXPECT_TRUE(MZPushRegistration::sharedInstance().emptyTokenCleared());
}

// The second argument says whether the registration is to be recorded. Recorded calls are skipped
// once one has succeeded, while unrecorded ones go out every time.
TEST_F(AccountTest, RecordedRegistrationIsSentOncePerAccount) {
  signIn();
  // The success flag comes as the text "1" here and as true in the clearing test above, and both
  // count as success.
  http->on("POST", kSetPath).json({{"response", {{"is_success", "1"}}}});
  auto& state = MZPushRegistration::sharedInstance();
  // Sets the mark of a cleared token, so that the later check can show that a recorded
  // registration takes it away again.
  state.emptyTokenWithdrawn();
  MZPushRegistration::sharedInstance().sendApnsToken("dev", false);
  mztest::settle();
  EXPECT_FALSE(state.tokenSent());  // not recorded
  MZPushRegistration::sharedInstance().sendApnsToken("dev", true);
  mztest::settle();
  EXPECT_TRUE(state.tokenSent());
  EXPECT_FALSE(state.emptyTokenCleared());
  MZPushRegistration::sharedInstance().sendApnsToken("dev", true);   // already registered
  MZPushRegistration::sharedInstance().sendApnsToken("dev", false);  // always sent
  mztest::settle();
  const auto sent = requestsTo(kSetPath);
  // Four calls give three requests: the unrecorded one, the first recorded one and the last
  // unrecorded one. The second recorded call finds the token already sent.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].parameters().at("client_id"), "xelmaranthos");
  EXPECT_EQ(sent[0].parameters().at("type"), "apns");
}

// After the singletons are gone, the new instance can only get the token from storage that
// outlasts them.
TEST_F(AccountTest, APushTokenOutlivesARestartInTheKeychain) {
  MZPushRegistration::sharedInstance().deviceTokenReceived("dev-token");
  platform::resetAllSingletons();  // the cached copy goes with the process
  EXPECT_EQ(MZPushRegistration::sharedInstance().storedToken(), "dev-token");
}

// The same ping is sent before and after an account is known, to show that fields without a value
// are left out of the query and not sent empty.
TEST_F(AccountTest, ActivityPingCarriesWhatTheSessionHolds) {
  http->on("GET", "/v1/app").reply(200, "image/gif", "GIF89a");
  MZTrackingPings::sendAppActivit();
  mztest::settle();
  MZKeyChainController::putAccountWithName(std::string("13800000000"));
  MZKeyChainController::putNickName(std::string("n"), 42);
  MZTrackingPings::sendAppActivit();
  mztest::settle();
  const auto sent = requestsTo("/v1/app");
  ASSERT_EQ(sent.size(), 2u);
  const auto before = sent[0].query;
  // The size check matters as much as the three values: without an account, no admin_id or team_id
  // key may appear.
  EXPECT_EQ(before.size(), 3u);
  EXPECT_EQ(before.at("action"), "activity_click");
  EXPECT_EQ(before.at("platform"), "ios");
  EXPECT_EQ(before.at("device_id"), MZTrackingPings::getIDFV());
  EXPECT_EQ(sent[1].query.at("admin_id"), "42");
  // An account without a chosen shop adds only the admin id.
  EXPECT_FALSE(sent[1].query.count("team_id"));
  EXPECT_FALSE(platform::UserDefaults::standard().contains("ActiveTeamId"));
}

// A failure is noted in the user defaults under "ActiveTeamId", and a success leaves no such
// entry. A 200 reply counts as a failure too when its type is not an image, as with a web page
// sent by a proxy.
TEST_F(AccountTest, AFailedActivityPingLeavesItsMark) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport&)> script;
    bool failed;
  };
  const std::vector<Case> cases = {
      {"gif", [](auto& t) { t.on("GET", "/v1/app").reply(200, "image/gif", "GIF89a"); }, false},
      {"server error", [](auto& t) { t.on("GET", "/v1/app").reply(500, "text/html", "<html>"); }, true},
      {"offline", [](auto& t) { t.on("GET", "/v1/app").fail(platform::Error::kCannotConnect); }, true},
      {"unexpected type", [](auto& t) { t.on("GET", "/v1/app").reply(200, "text/html", "<html>"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the mark of the case before, since a leftover entry would make a missing one look
    // written.
    platform::UserDefaults::standard().remove("ActiveTeamId");
    mztest::ScriptedHttp scripted;
    c.script(*scripted);
    MZTrackingPings::sendAppActivit();
    mztest::settle();
    EXPECT_EQ(platform::UserDefaults::standard().contains("ActiveTeamId"), c.failed);
    if (c.failed) {
      // Nobody is signed in during this test, and in that state the mark holds this fixed number.
      EXPECT_EQ(platform::UserDefaults::standard().integer("ActiveTeamId"), -987);
      EXPECT_EQ(platform::UserDefaults::standard().string("ActiveTime"), "");
    }
  }
}

// Launches twice over the same user defaults. The one-time reports stay at one, while the
// analytics sessions grow with each launch.
TEST_F(AccountTest, FirstLaunchIsTrackedOncePerInstallation) {
  http->on("GET", "/1.gif").reply(200, "image/gif", "GIF89a");
  http->on("GET", "/v1/app").reply(200, "image/gif", "GIF89a");
  MZTrackingPings::appLaunched();
  mztest::settle();
  MZTrackingPings::appLaunched();
  mztest::settle();
  EXPECT_EQ(requestsTo("/1.gif").size(), 1u);
  const auto open = requestsTo("/v1/app");
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].query.at("market"), "xsm_I_appstore_400");
  EXPECT_EQ(open[0].query.at("action"), "open");
  // This stored flag is what a later launch can go by. It lives in the user defaults, so it lasts
  // as long as the installation's data.
  EXPECT_TRUE(platform::UserDefaults::standard().boolValue("FirstLaunch"));
  auto kit = platform::AdTrackingKit::shared();
  ASSERT_EQ(kit->calls().size(), 2u);
  EXPECT_EQ(kit->calls()[0],
            (platform::AdTrackingKit::Call{"init", {MZTrackingPings::kAdTrackingAppKey, "AppStore"}}));
  auto analytics = platform::AnalyticsKit::shared();
  ASSERT_EQ(analytics->events().size(), 1u);
  EXPECT_EQ(analytics->events()[0].name, "first_launch");
  EXPECT_TRUE(analytics->exceptionReportsEnabled());
  EXPECT_EQ(analytics->sessions().size(), 2u);
}

// A launch sends two requests, and the block answers for the one to "/1.gif". Here that one fails
// with a 502 while the other succeeds, so a block tied to the wrong request would report success.
TEST_F(AccountTest, LaunchPingReportsItsFirstRequest) {
  http->on("GET", "/1.gif").reply(502, "text/html", "bad gateway");
  http->on("GET", "/v1/app").reply(200, "image/gif", "GIF89a");
  std::optional<std::string> message;
  bool failed = false;
  MZTrackingPings::sendLaunchInfoWithBlock({[&](const platform::Result<void>& sent) {
                                                   failed = !sent;
                                                   if (!sent) message = sent.error().message;
                                                 },
                                                 "launch"});
  mztest::settle();
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "服务器请求错误");
}

// A registration sends two pings and a shop creation one, which makes three in the order of the
// calls. The first names the admin as "account" and the second as "account_id", so the two cannot
// stand in for each other.
TEST_F(AccountTest, RegistrationAndShopCreationPings) {
  http->on("GET", "/v1/app").reply(200, "image/gif", "GIF89a");
  MZTrackingPings::sendRegisterInfoWithAdimId(42, "13800000000");
  MZTrackingPings::sendAPPShopCreateWithAccount(9876);
  mztest::settle();
  const auto sent = requestsTo("/v1/app");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].query.at("account"), "42");
  EXPECT_EQ(sent[1].query.at("account_id"), "42");
  EXPECT_EQ(sent[1].query.at("account_from"), "ios");
  EXPECT_EQ(sent[2].query.at("team_id"), "9876");
  EXPECT_EQ(sent[2].query.at("team_from"), "ios");
  // The full list is compared, so an extra call to the kit or a change of order fails as well.
  const std::vector<platform::AdTrackingKit::Call> calls = {{"onRegister", {"13800000000"}}, {"onCustEvent1", {}}};
  EXPECT_EQ(platform::AdTrackingKit::shared()->calls(), calls);
  auto events = platform::AnalyticsKit::shared()->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "register_success");
  EXPECT_EQ(events[1].name, "create_shop_success");
}

// Each payload yields one event with a kind and a message text. The kind comes from type and
// sub_type, or else from the uri, and whatever is not recognised is counted as "other_message".
TEST_F(AccountTest, PushPayloadsAreCountedByKind) {
  const json alert = {{"alert", "hello"}};
  const json bodyAlert = {{"alert", {{"body", "body text"}}}};
  struct Case {
    const char* name;
    json payload;
    const char* type;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"customer message", {{"aps", alert}, {"type", "message"}}, "message", "客户消息"},
      {"order", {{"aps", alert}, {"type", "notice"}, {"sub_type", "order_notice"}}, "order_notice", "hello"},
      {"new fan",
       {{"aps", bodyAlert}, {"type", "notice"}, {"sub_type", "new_fans_notice"}, {"fans_id", 1}},
       "new_fans_notice",
       "body text"},
      {"new fan without id",
       {{"aps", alert}, {"type", "notice"}, {"sub_type", "new_fans_notice"}},
       "other_message",
       "hello"},
      {"system", {{"aps", alert}, {"type", "notice"}, {"sub_type", "system_notice"}}, "system_notice", "hello"},
      {"withdraw uri", {{"aps", alert}, {"uri", "withdraw_notice"}}, "withdraw_notice", "hello"},
      {"unknown uri", {{"aps", alert}, {"uri", "x"}}, "other_message", "hello"},
      {"nothing", {{"aps", {{"alert", 5}}}}, "other_message", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new kit for each payload keeps the event count at one, with nothing carried over from the
    // case before.
    auto kit = std::make_shared<platform::AnalyticsKit>();
    platform::AnalyticsKit::setShared(MZAnalyticsServices::kApp, kit);
    MZTrackingPings::statisticPushNotification(c.payload, true);
    const auto events = kit->events();
    ASSERT_EQ(events.size(), 1u);
    const auto& event = events[0];
    EXPECT_EQ(event.name, "receive_push_message");
    EXPECT_EQ(event.parameters.at("type"), c.type);
    EXPECT_EQ(event.parameters.at("msg"), c.message);
    EXPECT_EQ(event.parameters.at("mode"), "Background");
  }
  auto kit = std::make_shared<platform::AnalyticsKit>();
  platform::AnalyticsKit::setShared(MZAnalyticsServices::kApp, kit);
  // A payload that is not a JSON object has no fields to read, so no event is logged, not even one
  // of the general kind.
  MZTrackingPings::statisticPushNotification(json::array(), false);
  EXPECT_TRUE(kit->events().empty());
}

}  // namespace
