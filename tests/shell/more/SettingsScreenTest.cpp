/*
 * Covers the settings screen: the mark for unread notices, the ways to the notice centre and the
 * preferences, and signing out. The screen loads the notice list when it opens and again on
 * return, so the replies are scripted before those steps. Signing out first asks in an action
 * sheet. With a network it then sends a withdrawal if a token is held, and clears the session
 * whatever the answer. The sign-out tests present the settings over the navigation stack, so the
 * presented controller tells whether the main screens have gone.
 */
#include "account/APNSManager.h"
#include "account/MZKeyChainController.h"
#include "account/PLBaseAccountService.h"
#include "platform/ui/ActionSheet.h"
#include "account/MZAccountShops.h"
#include "shop/MZNetworkReachability.h"
#include "shell/more/MZNoticeCentreTableViewController.h"
#include "shell/more/MZPreferenceSettingViewController.h"
#include "tests/shell/more/MoreTestSupport.h"

namespace {

using moretest::chat;
namespace ui = mztest::ui;

class SettingsScreenTest : public moretest::MoreTest {
 protected:
  void SetUp() override {
    MoreTest::SetUp();
    answerVersionCheck();
  }
};

// The list holds seven read notices, ids 9 to 3, and then the unread 2, which makes 8 rows. The
// unread one comes last, so looking at just the first notice would miss the mark. Returning from
// the centre reloads the list, and the mark follows that new answer.
TEST_F(SettingsScreenTest, TheSettingsLeadToTheNoticesAndThePreferencesAndMarkUnreadNotices) {
  auto notices = moretest::notices(9, 7, 1);
  notices.push_back(moretest::notice(2, 0));
  http->on("GET", chat("notice/list")).json(moretest::ok(notices)).once();
  auto settings = std::make_shared<MZSystemSettingViewController>();
  push(settings);
  EXPECT_FALSE(settings->systemNoticeLB->isHidden());
  EXPECT_EQ(settings->tableView->cellForRow({0, 0})->textLabel()->text(), "系统消息");

  // The notice centre's own load answers with the same list.
  http->on("GET", chat("notice/list")).json(moretest::ok(notices)).once();
  ASSERT_TRUE(ui::selectRow(*settings->tableView, {0, 0}));
  settle();
  auto centre = std::dynamic_pointer_cast<MZNoticeCentreTableViewController>(top());
  ASSERT_TRUE(centre);
  EXPECT_EQ(centre->tableView->numberOfRows(0), 8);

  // Back on the settings, every notice now read hides the mark.
  http->on("GET", chat("notice/list")).json(moretest::ok(moretest::notices(9, 8, 1))).once();
  nav->popViewController(false);
  settle();
  EXPECT_TRUE(settings->systemNoticeLB->isHidden());

  ASSERT_TRUE(ui::selectRow(*settings->tableView, {1, 0}));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZPreferenceSettingViewController>(top()));
}

// The session must be gone in all three cases: withdrawal accepted, withdrawal failed, and no
// token held, where no withdrawal is sent.
TEST_F(SettingsScreenTest, SigningOutClearsTheSessionAndTakesTheMainScreensAwayWhateverThePlatformSays) {
  struct Case {
    const char* name;
    bool signedIn;
    bool platformAnswers;
    std::size_t withdrawals;
    bool cleared;
  };
  const std::vector<Case> cases = {
      {"the platform forgets the device", true, true, 1, true},
      {"the platform cannot be reached", true, false, 1, true},
      // Nothing to tell the platform, but the device is cleared all the same.
      {"no token held", false, true, 0, true},
  };
  const std::string withdraw = "/gw/oauthentry/mzvpartner.app.active/1.0.0/delete";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The round before cleared the session, so each round signs in anew. The empty token stands
    // for a session without one.
    signIn(c.signedIn ? "tok" : "");
    if (c.signedIn && c.platformAnswers) {
      http->on("POST", withdraw).json({{"response", {{"is_success", true}}}}).once();
    } else if (c.signedIn) {
      http->on("POST", withdraw).fail(platform::Error::kCannotConnect, "offline").once();
    }
    http->on("GET", chat("notice/list")).json(moretest::ok()).once();
    // Requests add up over the rounds, so the difference is what belongs to this one. In the third
    // round two withdrawals are already on record and none may be added.
    const auto before = requestsTo(withdraw).size();
    MZAccountShops::sharedInstance().keep({});
    // The settings lie on the main screens' stack, which the screen under them presented.
    auto settings = std::make_shared<MZSystemSettingViewController>();
    nav->presentViewController(platform::NavigationController::make(settings), false);
    settle();

    ASSERT_TRUE(ui::tapButton(MZSystemSettingViewController::kLogoutTitle, settings->view()));
    auto sheets = platform::ActionSheet::visibleActionSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->title(), "确定要退出登录？");
    ASSERT_TRUE(ui::pressAlertButton("登出"));
    settle();

    EXPECT_EQ(requestsTo(withdraw).size() - before, c.withdrawals);
    EXPECT_FALSE(nav->presentedViewController()) << "back to the screen under the main screens";
    EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "");
    // The shop id is compared with the negated flag, so a case marked as cleared requires that no
    // shop id is left.
    EXPECT_EQ(MZKeyChainController::sharedInstance()->shopId().has_value(), !c.cleared);
    EXPECT_FALSE(MZKeyChainController::sharedInstance()->checkTeamIfValid());
    EXPECT_FALSE(MZAccountShops::sharedInstance().sections());
  }
}

// The network is checked after the merchant confirms, so the sheet still appears and the failure
// comes as a second alert. The settings stay presented, and the token and shop remain as signIn()
// left them.
TEST_F(SettingsScreenTest, WithoutANetworkSigningOutChangesNothing) {
  MZNetworkReachability::shared().setReachable(false);
  http->on("GET", chat("notice/list")).json(moretest::ok());
  auto settings = std::make_shared<MZSystemSettingViewController>();
  nav->presentViewController(platform::NavigationController::make(settings), false);
  settle();
  ASSERT_TRUE(ui::tapButton(MZSystemSettingViewController::kLogoutTitle, settings->view()));
  ASSERT_TRUE(ui::pressAlertButton("登出"));
  settle();
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "登出失败");
  EXPECT_EQ(alert->message, "请检查你的网络环境");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  EXPECT_TRUE(nav->presentedViewController());
  EXPECT_TRUE(MZKeyChainController::sharedInstance()->checkTeamIfValid());
  EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "tok");
}

// Cancelling must stop before the first step of signing out, so besides the kept session the test
// checks that no withdrawal was sent.
TEST_F(SettingsScreenTest, CancellingTheQuestionKeepsTheSession) {
  auto settings = std::make_shared<MZSystemSettingViewController>();
  http->on("GET", chat("notice/list")).json(moretest::ok());
  nav->presentViewController(platform::NavigationController::make(settings), false);
  settle();
  ASSERT_TRUE(ui::tapButton(MZSystemSettingViewController::kLogoutTitle, settings->view()));
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_TRUE(nav->presentedViewController());
  EXPECT_TRUE(MZKeyChainController::sharedInstance()->checkTeamIfValid());
  EXPECT_TRUE(requestsTo("/gw/oauthentry/mzvpartner.app.active/1.0.0/delete").empty());
}

}  // namespace
