/*
 * Chooses shops from the shop list and checks the requests sent, the session, the chat connection
 * and the screens that follow. The fixture opens the list from the main interface in shop 11; a
 * test scripts the replies, taps a row and settles. A switch sends the choice, asks whether the
 * shop is set up, then rewrites the session and rebuilds the main interface. If either of the
 * first two steps fails, the session stays with shop 11 and the chat connection is opened again.
 * The last tests cover the list after a sign-in and closing the chat connection when none was
 * made.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/MZPushRegistration.h"
#include "account/MZShopRights.h"
#include "account/screens/MZSigninFlow.h"
#include "chat/MZSocketManager.h"
#include "goods/lists/MZProductDataManager.h"
#include "marketing/MZVoucherOptionManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "service/CoreDataManager.h"
#include "service/MZKeptNotices.h"
#include "service/PLServiceError.h"
#include "shop/TempletController.h"
#include "tests/account/screens/SigninTestSupport.h"
#include "tests/support/SessionSupport.h"

namespace {

using namespace signintest;
using platform::IndexPath;

// Leaves the list on screen, not in sign-in mode, with shop 11 of company 1 in force. The list's
// own GET stays among the recorded requests, so a test that reads paths() finds kTeamsPath there.
class ShopSwitchTest : public SigninScreenTest {
 protected:
  void SetUp() override {
    SigninScreenTest::SetUp();
    signInWithShop(11);
    http->on("GET", kTeamsPath).json(twoCompanies());
    list = openFromMoreTab();
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->isNewLogin);
    // Drops the calls made while the main interface was opened, so what is recorded from here on
    // comes from the test's own taps.
    socketCalls.clear();
  }
  bool tapShop(IndexPath row) { return mztest::ui::selectRow(*list->tableview(), row); }
  // Gives the shop ids in the order they were sent, as text. A switch to 21 that is taken back to
  // 11 reads as "21", "11". A choice without mzv_id makes at() throw, which fails the test.
  std::vector<std::string> choicesSent() const {
    std::vector<std::string> ids;
    for (const auto& r : http->requests()) {
      if (r.path == kChoosePath) ids.push_back(r.parameters().at("mzv_id"));
    }
    return ids;
  }
  // Looks among the direct subviews of the key window for the tag that marks the snapshot, and
  // gives null when it is not up.
  std::shared_ptr<platform::View> snapshot() const {
    for (const auto& v : mztest::ui::keyWindow()->subviews()) {
      if (v->tag() == 998866) return v;
    }
    return nullptr;
  }

  // Shared ownership keeps the list alive after the main interface it stood on is replaced, so its
  // isInSelecting can still be read then.
  std::shared_ptr<MZTeamTableViewController> list;
};

TEST_F(ShopSwitchTest, ASwitchFromTheMoreTabRewritesTheSessionDropsShopStateAndRebuildsTheMainInterface) {
  http->on("POST", kChoosePath).json(success());
  http->on("POST", kStatePath).json({{"response", {{"is_init", true}}}});
  http->on("POST", kPermissionPath).json(permissions());
  MZKeptNotices::sharedInstance().keep({});
  MZPushRegistration::sharedInstance().tokenRegistered();
  // Gives shop 11 a billing state first, so that is_first_load, checked after the switch, speaks
  // for a record begun anew.
  MZShopRights::shared().billingStarted();
  MZShopRights::shared().arrearsChecked(true);
  auto& store = *CoreDataManager::sharedInstance();
  store.saveEntity({{"uid", "buyer-1"}}, "UserMessage");
  mztest::settle();
  // The fallback is empty where one row is expected, and holds one element further down where none
  // is, so a failed fetch cannot pass either check.
  ASSERT_EQ(store.fetchAllInfoWithEntity("UserMessage", nullptr).value_or(CoreDataManager::Objects{}).size(), 1u);
  // Holding the old interface also keeps its address in use, so the comparison with the new one
  // cannot be fooled by memory used again.
  auto oldMain = guide->presentedViewController();

  ASSERT_TRUE(tapShop({1, 0}));  // 店铺21 of 公司2
  mztest::settle();

  EXPECT_EQ(socketCalls, (std::vector<std::string>{"close"}));  // the new main interface reopens it
  EXPECT_EQ(choicesSent(), (std::vector<std::string>{"21"}));
  EXPECT_EQ(session()->shopId(), 21);
  EXPECT_EQ(session()->shopName(), "店铺21");
  EXPECT_EQ(session()->companyId(), 2);
  EXPECT_EQ(session()->companyName(), "公司2");
  EXPECT_TRUE(session()->hasChosenShop());
  EXPECT_FALSE(MZKeptNotices::sharedInstance().page());
  EXPECT_FALSE(MZPushRegistration::sharedInstance().tokenSent());
  EXPECT_TRUE(MZProductDataManager::sharedInstance().support_purchase_right());
  EXPECT_TRUE(MZShopRights::shared().arrears()->is_first_load);
  EXPECT_TRUE(store.fetchAllInfoWithEntity("UserMessage", nullptr).value_or(CoreDataManager::Objects{{}}).empty());
  EXPECT_FALSE(list->isInSelecting);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"切换到店铺：店铺21"}));

  // The old interface is gone and a new one stands; the snapshot went with it.
  settle();
  auto newMain = guide->presentedViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<MainInterface>(newMain));
  EXPECT_NE(newMain, oldMain);
  EXPECT_FALSE(snapshot());
}

TEST_F(ShopSwitchTest, TheSnapshotCoversTheWindowUntilTheMainInterfaceIsBack) {
  http->on("POST", kChoosePath).json(success());
  // The number 1 is taken for set up just as true is.
  http->on("POST", kStatePath).json({{"response", {{"is_init", 1}}}});
  http->on("POST", kPermissionPath).json(permissions());
  std::vector<bool> coveredWhenBuilt;
  // Puts a recording factory in place of the main interface's. It notes whether the snapshot is up
  // at the moment of building, so the expected {true} means one build, and a covered one.
  platform::ScreenRegistry::shared().registerScreen(MZGuideViewController::kMainStoryboard,
                                                    MZGuideViewController::kMainIdentifier, [&] {
                                                      coveredWhenBuilt.push_back(snapshot() != nullptr);
                                                      return std::make_shared<MainInterface>();
                                                    });
  // The second shop of the first company: a switch within the same company is covered in the same
  // way.
  ASSERT_TRUE(tapShop({0, 1}));
  settle();
  EXPECT_EQ(coveredWhenBuilt, (std::vector<bool>{true}));
  EXPECT_FALSE(snapshot());
}

TEST_F(ShopSwitchTest, TappingTheShopInForceOnlyClosesTheList) {
  ASSERT_TRUE(tapShop({0, 0}));  // 店铺11
  settle();
  EXPECT_TRUE(socketCalls.empty());
  // The single request is the one that filled the list in SetUp; no choice was sent.
  EXPECT_EQ(paths(), (std::vector<std::string>{kTeamsPath}));
  EXPECT_TRUE(std::dynamic_pointer_cast<MainInterface>(mztest::ui::topViewController()));
}

TEST_F(ShopSwitchTest, AFailedChoiceReopensTheSocketAndChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(mztest::ScriptedTransport::Stub&)> answer;
    const char* toast;
  };
  // The gateway's own msg is shown when there is one. A plain is_success false and a lost
  // connection bring no text, so both get the general message.
  const std::vector<Case> cases = {
      {"refused by the gateway",
       [](auto& s) {
         s.json({{"error_response", {{"code", 50001}, {"msg", "店铺已关闭"}}}});
       },
       "店铺已关闭"},
      {"is_success false",
       [](auto& s) {
         s.json({{"response", {{"is_success", false}}}});
       },
       "服务器请求错误"},
      {"no connection", [](auto& s) { s.fail(platform::Error::kCannotConnect, "offline"); }, "服务器请求错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh script for each case takes over from the fixture's. As a failed choice leaves shop
    // 11 in force, the same row can be tapped again in the next case.
    mztest::ScriptedHttp scripted;
    c.answer(scripted->on("POST", kChoosePath));
    socketCalls.clear();
    ASSERT_TRUE(tapShop({1, 0}));
    mztest::settle();
    EXPECT_EQ(socketCalls, (std::vector<std::string>{"close", "open"}));
    // Reading the toasts also takes them away; otherwise the second case would find two.
    EXPECT_EQ(toasts(), (std::vector<std::string>{c.toast}));
    EXPECT_EQ(session()->shopId(), 11);
    EXPECT_EQ(session()->companyId(), 1);
    EXPECT_EQ(session()->companyName(), "公司1");
    EXPECT_FALSE(list->isInSelecting);
    EXPECT_FALSE(hudVisible());
    EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(mztest::ui::topViewController(), list);
  }
}

// Here the server has already accepted shop 21 when the second question fails, so it must be told
// 11 again or the two sides would disagree. The choice is scripted without a limit and answers
// both requests.
TEST_F(ShopSwitchTest, AFailedSetUpQuestionChoosesTheOldShopAgainAndReopensTheSocket) {
  http->on("POST", kChoosePath).json(success());
  http->on("POST", kStatePath).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}});
  ASSERT_TRUE(tapShop({1, 0}));
  mztest::settle();
  EXPECT_EQ(choicesSent(), (std::vector<std::string>{"21", "11"}));
  EXPECT_EQ(socketCalls, (std::vector<std::string>{"close", "open"}));
  EXPECT_EQ(toasts(), (std::vector<std::string>{"稍后再试"}));
  // Neither the shop nor its company changed on this side.
  EXPECT_EQ(session()->shopId(), 11);
  EXPECT_EQ(session()->companyId(), 1);
  EXPECT_EQ(session()->companyName(), "公司1");
  EXPECT_FALSE(list->isInSelecting);
  EXPECT_EQ(mztest::ui::topViewController(), list);
}

TEST_F(ShopSwitchTest, AShopNotSetUpGoesThroughTheTemplateChooserAndIsThenSwitchedTo) {
  http->on("POST", kChoosePath).json(success());
  // An answer of false is no failure: the change stops here and the chooser opens, with the
  // session untouched.
  http->on("POST", kStatePath).json({{"response", {{"is_init", false}}}});
  // The chooser lists the solutions when it loads.
  http->on("POST", "/gw/oauthentry/mzv.shop.solution/1.0.0/get").json({{"response", {{"solutions", nlohmann::json::array()}}}});
  ASSERT_TRUE(tapShop({1, 0}));
  settle();
  auto chooser = std::dynamic_pointer_cast<TempletController>(mztest::ui::topViewController());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(session()->companyId(), 1);  // written only by the switch itself
  EXPECT_EQ(session()->companyName(), "公司1");
  EXPECT_FALSE(list->isInSelecting);

  // The shop now counts as set up, so the same requests get other answers. A new script also
  // starts with no recorded requests, which makes request 0 the first one after the confirmation.
  mztest::ScriptedHttp again;
  again->on("POST", kChoosePath).json(success());
  again->on("POST", kStatePath).json({{"response", {{"is_init", true}}}});
  again->on("POST", kPermissionPath).json(permissions());
  // The chooser's block is called directly, in place of going through its screen. It starts the
  // switch over from the choice.
  ASSERT_TRUE(chooser->confirmBlock());
  chooser->confirmBlock()();
  mztest::settle();
  EXPECT_EQ(again->requests().at(0).parameters().at("mzv_id"), "21");
  EXPECT_EQ(session()->shopId(), 21);
  EXPECT_EQ(session()->companyId(), 2);
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MainInterface>(mztest::ui::topViewController()));
}

TEST_F(ShopSwitchTest, ASecondTapDuringAChangeIsIgnored) {
  // The reply is held back so that the change is still under way at the second tap. The refusal,
  // once released, ends it without a switch.
  http->on("POST", kChoosePath).json({{"response", {{"is_success", false}}}}).hold();
  ASSERT_TRUE(tapShop({1, 0}));
  // The test helper itself reports a failure when a row lies under another view. The macro expects
  // that very failure, which shows that the progress view keeps taps from the list.
  EXPECT_NONFATAL_FAILURE(tapShop({0, 1}), "is covered by MZProgressHUD");
  mztest::settle();
  EXPECT_EQ(choicesSent(), (std::vector<std::string>{"21"}));
  http->releaseHeld();
  mztest::settle();
  EXPECT_FALSE(list->isInSelecting);
}

TEST_F(ShopSwitchTest, ARowOfTheSearchResultsChoosesThatShop) {
  list->showSearchBar(true);
  auto bar = list->searchBar.lock();
  ASSERT_TRUE(mztest::ui::type(*bar->textField(), "21"));
  mztest::ScriptedHttp scripted;
  // The search gets a list of its own with one shop. Row {0, 0} there is shop 21, whereas {0, 0}
  // of the full list is shop 11, so a mix-up of the two tables would send the wrong id.
  scripted->on("GET", kTeamsPath).json(teamsReply({company(2, "公司2", {shop(21, "店铺21")})}));
  // Refusing the choice stops the switch there, so the choice is the last request recorded.
  scripted->on("POST", kChoosePath).json({{"response", {{"is_success", false}}}});
  ASSERT_TRUE(bar->tapSearch());
  mztest::settle();
  auto results = list->searchDisplayController()->searchResultsTableView();
  ASSERT_TRUE(mztest::ui::selectRow(*results, {0, 0}));
  mztest::settle();
  EXPECT_EQ(scripted->requests().back().parameters().at("mzv_id"), "21");
  toasts();
}

TEST_F(ShopSwitchTest, RefreshToShopSwitchesOnlyToAShopInTheList) {
  // An id that is not in the list, an id that is no number, an object without the key and a value
  // that is no object: none of them may send a choice or touch the chat connection.
  for (const json& info : {json{{"team_id", 99}}, json{{"team_id", "x"}}, json::object(), json::array()}) {
    SCOPED_TRACE(info.dump());
    list->refreshToShop(info);
    mztest::settle();
    EXPECT_TRUE(choicesSent().empty());
    EXPECT_TRUE(socketCalls.empty());
  }
  http->on("POST", kChoosePath).json({{"response", {{"is_success", false}}}});
  // Shop 12 is in the list, so this call does send a choice; the refusal scripted above keeps it
  // from going further.
  list->refreshToShop({{"team_id", 12}});
  mztest::settle();
  EXPECT_EQ(choicesSent(), (std::vector<std::string>{"12"}));
  toasts();
}

TEST_F(SigninScreenTest, ASwitchInSigninModeShowsNoToastAndReturnsToTheSigninScreen) {
  // Signed in but without a shop, the state right after a sign-in. That is why the test uses the
  // base fixture, not the one that starts in shop 11.
  signIn("tok", std::nullopt);
  MZKeyChainController::setTeamChoosed(false);
  http->on("GET", kTeamsPath).json(twoCompanies());
  http->on("POST", kChoosePath).json(success());
  http->on("POST", kStatePath).json({{"response", {{"is_init", true}}}});
  http->on("POST", kPermissionPath).json(permissions());
  auto signin = platform::ScreenRegistry::shared().instantiate("Signin", "MZSigninViewController");
  ASSERT_TRUE(signin);
  // A plain screen lies under the sign-in screen, so that the latter can be popped; the final
  // count of 1 is this plain screen.
  auto navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  guide->presentViewController(navigation, false);
  navigation->pushViewController(*signin, false);
  MZSigninFlow::goToTeamList(**signin);
  settle();
  auto shownList = std::dynamic_pointer_cast<MZTeamTableViewController>(mztest::ui::topViewController());
  ASSERT_TRUE(shownList);
  ASSERT_TRUE(shownList->isNewLogin);

  // The shop the session names is chosen all the same after a sign-in.
  mztest::storeSession({{"prf_ti", 11}});
  // Shop 11 is now the one the session names. Outside sign-in mode a tap on it would just close
  // the list; here it has to go through the whole choice.
  ASSERT_TRUE(mztest::ui::selectRow(*shownList->tableview(), {0, 0}));
  mztest::settle();
  EXPECT_TRUE(toasts().empty());
  EXPECT_EQ(session()->shopName(), "店铺11");
  settle();
  // The sign-in screen took itself off the stack when it came back.
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

}  // namespace

namespace {

// A shop choice closes the chat connection before the new shop's opens: with no dispatcher made
// yet there is nothing to close, and none may be made (that would connect only to disconnect).
TEST(ChatSocketSwitchTest, ClosingWithoutADispatcherMakesNone) {
  // The check needs a process in which no dispatcher exists yet. existingInstance looks for one
  // without making it, so asking does not spoil the result.
  ASSERT_FALSE(MZSocketManager::existingInstance());
  MZChatSocketSwitch::disconnectSocket();
  EXPECT_FALSE(MZSocketManager::existingInstance());
}

}  // namespace
