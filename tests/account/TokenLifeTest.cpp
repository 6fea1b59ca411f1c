/*
 * Follows an access token from refresh to rejection to sign-out. An ageing token is exchanged for
 * a new pair, a failed exchange leaves the old one in place, and a token the server rejects raises
 * one alert whose button ends the session. Sign-out then clears the keychain, both copies of the
 * session data and the shop rights, but keeps the account name for the next sign-in. The tests
 * share the singletons behind these steps, so the state left by one step, such as the rejected
 * mark, decides what the next one does.
 */
#include <gtest/gtest.h>

#include <thread>

#include "account/MZAccountShops.h"
#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "account/MZTeamService.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/keychain/Keychain.h"
#include "tests/account/AccountTestSupport.h"
#include "account/MZSignOut.h"
#include "account/MZTokenLife.h"
#include "account/MZPushRegistration.h"

namespace {

using accounttest::AccountTest;
using accounttest::AlertRecorder;
using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kRefreshPath = "/gw/oauth/token/1.0.0/refresh";
const json kNewTokens = {{"access_token", "tok-new"}, {"refresh_token", "refresh-new"}, {"expires_in", 1}};

// Collects what a completion block reports. The block captures this, so the Outcome must stay
// alive and in place until the loop has settled.
struct Outcome {
  int calls = 0;
  bool failed = false;
  std::optional<std::string> message;
  MZTokenLife::CompletionBlock block() {
    return {[this](const platform::Result<void>& done) {
              ++calls;
              failed = !done;
              // Stays unset on success, which lets a test tell "no error" from "an error with
              // empty text".
              if (!done) message = done.error().message;
            },
            "token outcome"};
  }
};

// A refresh takes place only when the token is more than 3 days and less than 7 days old and a
// shop is chosen. Both limits are exclusive: 259200 s is exactly 3 days and does not refresh,
// 259201 s does, 604799 s still does, and 604800 s does not.
TEST_F(AccountTest, ExpiringTokensAreRefreshedOnlyInsideTheWindow) {
  struct Case {
    const char* name;
    std::chrono::seconds age;
    bool withShop;
    bool refreshed;
  };
  const std::vector<Case> cases = {
      {"3 days exactly", 259200s, true, false},         {"a second over 3 days", 259201s, true, true},
      {"6 days without a shop", 518400s, false, false}, {"7 days", 604800s, true, false},
      {"a second under 7 days", 604799s, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    // The route exists only in the cases that should refresh. In the others the request count of
    // zero is the proof.
    if (c.refreshed) scripted->on("POST", kRefreshPath).json(kNewTokens);
    // Signing in again stamps a new token date, so the age in each case counts from here and not
    // from the time already advanced in earlier cases.
    signIn(std::string("tok-") + c.name, c.withShop ? std::optional<std::int64_t>(7) : std::nullopt);
    if (!c.withShop) MZKeyChainController::saveUserTeamData({{"prf_un", "13800000000"}});
    mztest::TestEnvironment::advance(c.age);
    Outcome outcome;
    MZTokenLife::refreshIfAging(outcome.block());
    mztest::settle();
    // The block is called once even when nothing had to be refreshed, and that counts as success,
    // so a caller can wait for it without knowing the token's age.
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(outcome.message);
    EXPECT_EQ(scripted->requests().size(), c.refreshed ? 1u : 0u);
    if (c.refreshed) {
      EXPECT_EQ(session()->token(), "tok-new");
      // The new token's age starts at the moment of the refresh. If the old date were kept, the
      // next check would find the new token just as aged.
      EXPECT_EQ(*session()->tokenDate(), platform::RunLoop::main().now());
      EXPECT_EQ(PLBaseAccountService::getRefreshTokenFromKeychain(), "refresh-new");
    }
  }
}

// Whatever goes wrong, the old token, its date and its keychain item stay as they were, so the
// user remains signed in and a later attempt is possible.
TEST_F(AccountTest, RefreshFailuresKeepTheTokenAndItsDate) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport&)> script;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"server refusal",
       [](auto& t) {
         // The server's own text reaches the caller here, while the transport failure and the
         // malformed reply both give the general message.
         t.on("POST", kRefreshPath).json({{"error_response", {{"code", 40012}, {"msg", "refresh 过期"}}}});
       },
       "refresh 过期"},
      {"offline", [](auto& t) { t.on("POST", kRefreshPath).fail(platform::Error::kCannotConnect); }, "服务器请求错误"},
      {"malformed reply",
       [](auto& t) {
         // There is no refresh token in this reply. It must be turned down as a whole, so "x" may
         // not replace the old access token.
         t.on("POST", kRefreshPath).json({{"access_token", "x"}});
       },
       "服务器请求错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    c.script(*scripted);
    signIn("tok-old");
    const auto date = session()->tokenDate();
    Outcome outcome;
    MZTokenLife::refresh(outcome.block());
    mztest::settle();
    ASSERT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.failed);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(session()->token(), "tok-old");
    EXPECT_EQ(session()->tokenDate(), date);
    EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "tok-old");
  }
}

// Without a token there is nothing to exchange, so the block fails before refresh() returns. The
// checks ahead of settle() rely on that.
TEST_F(AccountTest, RefreshWithoutATokenCannotStart) {
  Outcome outcome;
  MZTokenLife::refresh(outcome.block());
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_TRUE(outcome.failed);
  EXPECT_EQ(outcome.message, "无法刷新Token");
  mztest::settle();
  EXPECT_TRUE(http->requests().empty());
}

TEST_F(AccountTest, ManyTokenErrorsRaiseOneAlertWhoseButtonSignsOut) {
  AlertRecorder alerts;
  alerts.install();
  signIn("tok");
  // Puts a shop list in place, even if an empty one, so that its absence after the tap shows that
  // the sign-out removed it.
  MZAccountShops::sharedInstance().keep({});
  const std::string path = "/gw/oauthentry/mzvpartner.account.teams/1.0.0/get";
  http->on("GET", path).json({{"error_response", {{"code", 40009}, {"msg", "token无效"}}}});
  int answered = 0;
  // All three requests are started before the loop settles, so several refusals arrive while the
  // first alert is still unanswered. Each caller still gets its own error.
  for (int i = 0; i < 3; ++i) {
    MZTeamService::getTeamsWithBlock({[&](platform::Result<MZTeamResponse> r) {
                                        ++answered;
                                        ASSERT_FALSE(r);
                                        EXPECT_EQ(r.error().code, 40009);
                                      },
                                      "list"});
  }
  session()->setAndCheckTokenError(false);  // a screen's appearance reports no refusal
  mztest::settle();
  EXPECT_EQ(answered, 3);
  ASSERT_EQ(alerts.shown.size(), 1u);
  EXPECT_EQ(alerts.shown[0].message, "身份验证失败,请重新登录");
  EXPECT_EQ(alerts.shown[0].button, "知道了");
  // The session counts as invalid from the rejection on, before the user has answered the alert.
  EXPECT_FALSE(MZKeyChainController::checkValidState());

  // Makes sure something is presented over the root screen, otherwise the check after the tap
  // would prove nothing.
  ASSERT_TRUE(alerts.rootPresents());
  alerts.shown[0].tap();
  mztest::settle();
  EXPECT_FALSE(alerts.rootPresents()) << "the answer takes the window back to its root screen";
  EXPECT_FALSE(MZTokenLife::rejected());
  EXPECT_FALSE(MZAccountShops::sharedInstance().sections());
  EXPECT_FALSE(session()->checkTeamIfValid());
  EXPECT_FALSE(MZKeyChainController::checkValidState());  // no shop chosen yet
  EXPECT_EQ(session()->accountName(), "13800000000");          // kept for the next sign-in

  // A later error after the answer raises a new alert.
  MZTeamService::getTeamsWithBlock({[](platform::Result<MZTeamResponse>) {}, "list"});
  mztest::settle();
  // The answer cleared the rejected mark, so the same scripted refusal counts as a new one. With
  // the mark left standing, this error would stay silent.
  EXPECT_EQ(alerts.shown.size(), 2u);
}

TEST_F(AccountTest, TokenErrorsFromOtherThreadsStillRaiseOneAlertOnTheMainLoop) {
  AlertRecorder alerts;
  alerts.install();
  bool onLoop = true;
  // Takes the place of the recorder's own presenter in order to note the calling thread as well.
  // The result is accumulated with &&, so one call off the loop keeps onLoop false for good.
  APNSManager::sharedInstance().setAlertPresenter(
      [&](const std::string& m, const std::string& b, std::function<void()> tap) {
        onLoop = onLoop && platform::RunLoop::main().isLoopThread();
        alerts.shown.push_back({m, b, std::move(tap)});
      });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([] { MZTokenLife::tokenRejected(); });
  // Joining before settling means that all eight rejections have been reported by the time the
  // alert is counted.
  for (auto& t : threads) t.join();
  mztest::settle();
  EXPECT_EQ(alerts.shown.size(), 1u);
  EXPECT_TRUE(onLoop);
}

TEST_F(AccountTest, WithoutARootScreenTheAnswerLeavesTheSessionAlone) {
  AlertRecorder alerts;
  alerts.rootExists = false;
  alerts.install();
  signIn();
  MZTokenLife::tokenRejected();
  // No settle() is needed here: a rejection reported from the loop thread shows its alert at once.
  ASSERT_EQ(alerts.shown.size(), 1u);
  alerts.shown[0].tap();
  // With no root screen to return to, the tap does nothing. The rejection stands and the session
  // keeps its shop.
  EXPECT_TRUE(MZTokenLife::rejected());
  EXPECT_TRUE(session()->checkTeamIfValid());
}

// Everything is filled in before the sign-out, because an empty field afterwards proves something
// only if it held a value before.
TEST_F(AccountTest, LogoutClearsKeychainAndBothSessionCopies) {
  signIn("tok");
  MZPushRegistration::sharedInstance().deviceTokenReceived("device-token");
  platform::UserDefaults::standard().set("UserLevel", 2);
  // What the clerk was allowed and owed in the shop signed out of.
  MZShopRights::shared().adminRecordRead(1);
  MZShopRights::shared().permissionsRead(MZPermission{});
  MZShopRights::shared().arrearsChecked(false);
  MZSignOut::signedOut();

  auto s = session();
  EXPECT_FALSE(MZShopRights::shared().canEditAdmin());
  EXPECT_FALSE(MZShopRights::shared().permission());
  EXPECT_FALSE(MZShopRights::shared().arrears()) << "the next shop's balance is not taken for the old one's";
  EXPECT_EQ(s->token(), "");
  EXPECT_FALSE(s->tokenDate());
  EXPECT_EQ(s->nickName(), "");
  EXPECT_FALSE(s->adminId());
  EXPECT_FALSE(s->shopId());
  EXPECT_FALSE(s->hasChosenShop());
  EXPECT_EQ(s->accountName(), "13800000000");
  // The user level set above is not part of what a sign-out clears, so it still reads 2.
  EXPECT_EQ(MZShopRights::shared().level(), 2);
  EXPECT_FALSE(MZKeyChainController::checkValidState());
  EXPECT_FALSE(s->checkTeamIfValid());
  EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "");
  EXPECT_EQ(PLBaseAccountService::getRefreshTokenFromKeychain(), "");
  // The session entry is overwritten with an empty object, so a reader finds an object without any
  // keys.
  EXPECT_EQ(platform::UserDefaults::standard().object("preference_u_t"), json::object());
  // The group copy goes too: a signed-out user's name and shop must not stay readable there.
  EXPECT_EQ(platform::UserDefaults::suite(platform::UserDefaults::appGroupName()).object("preference_u_t"),
            json::object());
  // The cached push token stays for this run.
  EXPECT_EQ(MZPushRegistration::sharedInstance().storedToken(), "device-token");
}

}  // namespace

namespace {

// The folders that follow the sign-out hear it only when the answer ends the session, and while the
// credentials are still there (the chat closes its connection before its token goes).
TEST_F(AccountTest, TheAnswerTellsTheSignOutsFollowersWhileTheCredentialsAreThere) {
  for (bool rootExists : {false, true}) {
    SCOPED_TRACE(rootExists ? "with a root screen" : "without one");
    AlertRecorder alerts;
    alerts.rootExists = rootExists;
    alerts.install();
    signIn("tok");
    MZAccountShops::sharedInstance().keep({});
    std::vector<std::string> seen;
    // Records the token as it is when the follower is called. If the credentials were cleared
    // first, this would note "" in place of "tok".
    MZSignOut::follow("recorder", [&] { seen.push_back(session()->token()); });
    APNSManager::sharedInstance().handlePNNoticeForLogout();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(seen.empty()) << "the alert alone signs nobody out";
    alerts.shown[0].tap();
    EXPECT_EQ(seen, rootExists ? std::vector<std::string>{"tok"} : std::vector<std::string>{});
    // The follower holds a reference to seen, which ends with this pass, so it has to be taken off
    // the list first.
    MZSignOut::unfollow("recorder");
    // The shared manager outlives the loop body, so it is reset before the next pass installs its
    // own recorder.
    APNSManager::reset();
  }
}

}  // namespace
