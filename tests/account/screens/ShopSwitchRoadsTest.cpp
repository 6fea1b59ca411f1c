/*
 * Takes the app's screens through two ways of switching from shop 11 to shop 21 and four ways of
 * ending the session, then checks that the stores which held something for the old shop are empty
 * or refilled. The fixture signs in and holdOldShopState fills those stores; a road scripts its
 * replies and taps through its screens; settle runs the work this starts, and the expectations
 * read the same stores back. The roads of a test share one fixture, so a pass ends by signing in
 * with shop 11 again before the next one fills the stores anew.
 */
#include <gtest/gtest.h>

#include "account/APNSManager.h"
#include "account/MZPushRegistration.h"
#include "account/MZAccountShops.h"
#include "account/MZShopRights.h"
#include "account/MZTokenLife.h"
#include "account/PLBaseAccountService.h"
#include "account/screens/MZSigninViewController.h"
#include "account/screens/MZTeamTableViewController.h"
#include "chat/MZMessageDataManager.h"
#include "goods/lists/MZProductDataManager.h"
#include "marketing/MZVoucherOptionManager.h"
#include "platform/ui/NavigationController.h"
#include "service/CoreDataManager.h"
#include "service/MZKeptNotices.h"
#include "shop/MZSystemSettingViewController.h"
#include "shop/MZVerifierViewController.h"
#include "stats/MZStatisticService.h"
#include "tests/account/screens/SigninTestSupport.h"

// A shop switch and a sign-out taken from each road that offers one, with state of the shop (of the
// session) held in every folder that keeps some: none of it is left once the new shop is in force
// (once the session ended).
namespace {

using namespace signintest;
namespace ui = mztest::ui;

const std::string kFansInfo = gw(std::string(MZStatisticService::kFansInfo.path));
const std::string kSkip = "/gw/entry/mzvpartner.account.team.certification/1.0.0/skip";

class SessionStateRoads : public SigninScreenTest {
 protected:
  void SetUp() override {
    SigninScreenTest::SetUp();
    signInWithShop(11);
  }

  // Shop 11's state, each piece where its folder keeps it.
  void holdOldShopState() {
    // One item is enough: cachedOnSale must give 1 before the road is taken and 0 after it.
    MZProductModel item;
    item.num_iid = 1;
    item.num = 3;
    item.is_listing = true;
    MZProductDataManager::sharedInstance().setOnSaleProducts({item});
    http->on("POST", kFansInfo)
        .json({{"response", {{"male_fans", 1}, {"female_fans", 2}, {"order_fans", 3}, {"not_order_fans", 4},
                              {"unknown_fans", 5}, {"weixin_fans", 6}, {"mobile_fans", 7}}}})
        .once();
    MZStatisticService::getFansInfoFromServer(true, {[](auto) {}, "old shop's fans"});
    // The later check asks whether a page is held, not what is on it, so an empty one will do.
    MZKeptNotices::sharedInstance().keep({});
    auto& chat = MZMessageDataManager::sharedInstance();
    chat.setMessages_unread_chat(4);
    chat.waitingPageRead({});
    CoreDataManager::sharedInstance()->saveEntity({{"uid", "buyer-1"}}, "UserMessage");
    MZVoucherOptionManager::sharedInstance().setOptionModel(std::make_shared<MZVoucherOptionModel>());
    MZPushRegistration::sharedInstance().tokenRegistered();
    // The opposite of what is expected after a switch, where membercard_permission must be true:
    // an old record still in force would show as false.
    MZPermission old;
    old.membercard_permission = false;
    MZShopRights::shared().permissionsRead(old);
    MZShopRights::shared().arrearsChecked(true);
    // Saved without a size suffix; the check after the switch compares with the suffixed form, the
    // one in which SigninTest.cpp reads its avatar back.
    session()->saveTeamLogo(std::string("http://img/old-shop.png"));
    settle();
    // A check for absence proves nothing if the state was never there, so three of the pieces are
    // read back before the road is taken.
    ASSERT_TRUE(storedFans()) << "the old shop's figures were not stored";
    ASSERT_EQ(cachedOnSale(), 1u);
    ASSERT_TRUE(APNSManager::sharedInstance().hasMessageNotification());
    http->forgetRequests();
  }

  // The callback writes to a local variable, so settle has to run it before the method returns. If
  // it is not called at all, the answer stays false.
  bool storedFans() {
    bool found = false;
    MZStatisticService::getFansInfoFromServer(false, {[&](auto stored) { found = static_cast<bool>(stored); }, "stored fans"});
    mztest::settle();
    return found;
  }
  // Counts a missing page and an empty page alike as 0, since either means that no old item can be
  // shown.
  std::size_t cachedOnSale() {
    std::size_t count = 0;
    MZProductDataManager::sharedInstance().loadOnSaleFromCacheWithBlock(
        {[&](auto items) { count = items ? items->size() : 0; }, "cached on-sale page"});
    mztest::settle();
    return count;
  }
  // What both a switch and a sign-out leave of the state held: no cached page, figures or notices,
  // no chat rows or badge, no push registration, no chosen voucher.
  void expectNoListsChatPushOrVoucherHeld() {
    EXPECT_EQ(cachedOnSale(), 0u);
    EXPECT_FALSE(storedFans());
    EXPECT_FALSE(MZKeptNotices::sharedInstance().page());
    auto& chat = MZMessageDataManager::sharedInstance();
    EXPECT_FALSE(chat.messages_unread_chat());
    EXPECT_FALSE(chat.waitingRows());
    EXPECT_EQ(storedConversations(), 0u);
    EXPECT_FALSE(APNSManager::sharedInstance().hasMessageNotification());
    EXPECT_FALSE(MZPushRegistration::sharedInstance().tokenSent());
    EXPECT_FALSE(MZVoucherOptionManager::sharedInstance().optionModel());
  }
  std::size_t storedConversations() {
    // The fallback for a failed fetch holds one element, so a store that cannot be read counts as
    // 1 and fails the check for 0 instead of passing as empty.
    return CoreDataManager::sharedInstance()
        ->fetchAllInfoWithEntity("UserMessage", nullptr)
        .value_or(CoreDataManager::Objects{{}})
        .size();
  }
};

// The name labels failures through SCOPED_TRACE. The function returns after its last tap and
// leaves it to the test to settle.
struct Road {
  const char* name;
  std::function<void()> switchTo21;
};

TEST_F(SessionStateRoads, NoStateOfTheOldShopIsLeftAfterASwitchFromAnyRoad) {
  const std::vector<Road> roads = {
      {"the shop list of the More tab",
       [this] {
         http->on("GET", kTeamsPath).json(twoCompanies());
         auto list = openFromMoreTab();
         ASSERT_TRUE(list);
         http->on("POST", kChoosePath).json(success()).once();
         // With is_init true the switch goes straight on; false would open the template chooser,
         // as ShopSwitchTest.cpp shows.
         http->on("POST", kStatePath).json({{"response", {{"is_init", true}}}}).once();
         ASSERT_TRUE(ui::selectRow(*list->tableview(), {1, 0}));  // 店铺21 of 公司2
       }},
      {"the certification form, skipped",
       [this] {
         // The form is built by hand with the shop and company that the session must name
         // afterwards: 21 and 2 with their two names.
         auto form = std::make_shared<VerifierViewController>();
         form->teamId = 21;
         form->teamName = "店铺21";
         form->companyId = 2;
         form->companyName = "公司2";
         guide->presentedViewController()->presentViewController(platform::NavigationController::make(form), false);
         settle();
         // This road asks to skip the certification and then chooses the shop. Unlike the road
         // from the list, it scripts no answer for kStatePath.
         http->on("POST", kSkip).json({{"response", {{"success", true}}}}).once();
         http->on("POST", kChoosePath).json(success()).once();
         ASSERT_TRUE(ui::tap(*form->skipButton));
         ASSERT_TRUE(ui::pressAlertButton(VerifierViewController::kSkipTitle));
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    holdOldShopState();
    // Scripted before the road is taken, because the switch itself asks for the new shop's
    // permissions.
    http->on("POST", kPermissionPath).json(permissions()).once();
    road.switchTo21();
    // The road has returned with its replies still to be delivered; the switch and the change of
    // screens they lead to run here.
    settle();
    settle();

    EXPECT_EQ(session()->shopId(), 21);
    EXPECT_EQ(session()->shopName(), "店铺21");
    EXPECT_EQ(session()->companyId(), 2);
    EXPECT_EQ(session()->companyName(), "公司2");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"切换到店铺：店铺21"}));
    expectNoListsChatPushOrVoucherHeld();
    // The logo.
    EXPECT_NE(session()->fetchTeamLogo(), "http://img/old-shop.png!160x160.jpg");
    // Permissions and billing: the new shop's are asked for.
    ASSERT_TRUE(MZShopRights::shared().permission());
    EXPECT_TRUE(MZShopRights::shared().permission()->membercard_permission);
    ASSERT_TRUE(MZShopRights::shared().arrears());
    EXPECT_TRUE(MZShopRights::shared().arrears()->is_first_load);

    // Back in shop 11 for the next road.
    signIn("tok", 11);
    http->forgetRequests();
  }
}

struct SignOutRoad {
  const char* name;
  std::function<void()> signOut;
};

TEST_F(SessionStateRoads, NoStateOfTheSessionIsLeftAfterASignOutFromAnyRoad) {
  // Shows a screen on top of the main interface in a navigation controller of its own, and settles
  // so that it is up before a road taps in it. The roads capture this local by reference, which
  // holds because they run inside the same test body.
  auto over = [this](const std::shared_ptr<platform::ViewController>& screen) {
    auto main = guide->presentedViewController();
    ASSERT_TRUE(main) << "the main interface is not open";
    main->presentViewController(platform::NavigationController::make(screen), false);
    settle();
  };
  const std::vector<SignOutRoad> roads = {
      {"the personal settings",
       [&] {
         // Replies come before the call of over, which settles and so already runs what the screen
         // asks for as it opens.
         http->on("GET", "/mobile/api/notice/list").json({{"code", 0}, {"msg", ""}, {"data", json::array()}}).once();
         http->on("POST", "/gw/entry/xsm.version/1.0.0/valid")
             .json({{"response", {{"is_valid", true}, {"need_upgrade", false}, {"version", "4.0.0"}}}})
             .once();
         http->on("POST", kPushDeletePath).json(success()).once();
         auto settings = std::make_shared<MZSystemSettingViewController>();
         over(settings);
         ASSERT_TRUE(ui::tapButton(MZSystemSettingViewController::kLogoutTitle, settings->view()));
         ASSERT_TRUE(ui::pressAlertButton("登出"));
       }},
      {"the shop list after a sign-in, its logout refused",
       [&] {
         http->on("GET", kTeamsPath).json(twoCompanies()).once();
         auto list = std::dynamic_pointer_cast<MZTeamTableViewController>(
             *platform::ScreenRegistry::shared().instantiate("Message", "teamlist"));
         ASSERT_TRUE(list);
         // Set before the screen is shown: in this mode the left bar button leads to the sign-out
         // question.
         list->isNewLogin = true;
         over(list);
         // The server cannot be reached to delete the push registration, yet the sign-out must
         // still clear everything on this side.
         http->on("POST", kPushDeletePath).fail(platform::Error::kCannotConnect, "offline").once();
         ASSERT_TRUE(ui::tap(*list->navigationItem().leftBarButtonItem()));
         ASSERT_TRUE(ui::pressAlertButton("确定"));
       }},
      {"the forced logout",
       [&] {
         // Reports the rejected token directly, without a reply that carries the rejection. The
         // session is ended by way of the alert's button.
         MZTokenLife::tokenRejected();
         ASSERT_TRUE(ui::pressAlertButton("知道了"));
       }},
      {"the sign-in screen, before it signs in again",
       [&] {
         auto made = platform::ScreenRegistry::shared().instantiate("Signin", "MZSigninViewController");
         ASSERT_TRUE(made);
         auto signin = std::dynamic_pointer_cast<MZSigninViewController>(*made);
         over(signin);
         // The token request fails on purpose: no new session is stored, so the checks see what
         // the screen cleared before it signed in again.
         http->on("POST", kTokenPath).fail(platform::Error::kCannotConnect, "offline").once();
         // The field may already show the last user, and the number must not be added to that
         // text.
         ASSERT_TRUE(ui::eraseText(*signin->accountTxt.lock()));
         ui::type(*signin->accountTxt.lock(), "13800000000");
         ui::type(*signin->pswTxt.lock(), "secret12");
         ASSERT_TRUE(ui::pressReturn(*signin->pswTxt.lock()));
         settle();
         ASSERT_TRUE(ui::pressAlertButton("知道了"));  // the failed sign-in
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    holdOldShopState();
    MZAccountShops::sharedInstance().keep({});
    // Belongs to the sign-out test alone, like the shop list kept above. The right is asserted
    // here so that its absence afterwards is the work of the sign-out.
    MZShopRights::shared().adminRecordRead(1);
    ASSERT_TRUE(MZShopRights::shared().canEditAdmin());
    road.signOut();
    settle();

    // The session and its credentials.
    EXPECT_EQ(session()->token(), "");
    // The token is kept both in the session and in the keychain, and a sign-out has to clear the
    // two of them.
    EXPECT_EQ(PLBaseAccountService::getAccessTokenFromKeychain(), "");
    EXPECT_FALSE(session()->shopId());
    EXPECT_FALSE(session()->checkTeamIfValid());
    EXPECT_FALSE(MZKeyChainController::checkValidState());
    // Matters most after the forced logout, which began by marking the token as rejected.
    EXPECT_FALSE(MZTokenLife::rejected());
    EXPECT_FALSE(MZAccountShops::sharedInstance().sections());  // the shop list
    expectNoListsChatPushOrVoucherHeld();
    // Permissions and billing.
    EXPECT_FALSE(MZShopRights::shared().permission());
    // After a switch these records are there again for the new shop; after a sign-out there is no
    // shop to read them for, so they must be absent.
    EXPECT_FALSE(MZShopRights::shared().arrears());
    EXPECT_FALSE(MZShopRights::shared().canEditAdmin());

    // Signed in again with shop 11 for the next road.
    signInWithShop(11);
    http->forgetRequests();
  }
}

}  // namespace
