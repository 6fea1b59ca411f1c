#pragma once

#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "account/screens/MZChatSocketSwitch.h"
#include "account/screens/MZSigninScreens.h"
#include "account/screens/MZTeamTableViewController.h"
#include "app/MZAppStartup.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "shell/MZGuideViewController.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZNotificationManager.h"
#include "ui/MZProgressHUD.h"

namespace signintest {

using nlohmann::json;

inline std::string gw(const std::string& apiMethod) { return "/gw/oauthentry/" + apiMethod; }
inline constexpr const char* kTokenPath = "/gw/oauth/token/1.0.0/get";
inline constexpr const char* kPushDeletePath = "/gw/oauthentry/mzvpartner.app.active/1.0.0/delete";
inline const std::string kAccountPath = gw("mzvpartner.account.admin/1.0.0/get");
inline const std::string kTeamsPath = gw("mzvpartner.account.teams/1.0.0/get");
inline const std::string kChoosePath = gw("xsm.shop/1.0.0/choose");
inline const std::string kStatePath = gw("mzv.shop.solution/1.0.0/state");
inline const std::string kPermissionPath = gw("xsm.account.authority/1.0.0/get");

inline json shop(int id, const std::string& name, int isLock = 0, const std::string& logo = "http://img/logo.png") {
  return {
      {"mzv_id", id},   {"mp_id", 1000 + id}, {"is_lock", isLock}, {"team_name", name}, {"weibo", "wb"},
      {"weixin", "wx"}, {"logo", logo},       {"flag", 1},         {"level", 1},        {"support_purchase_right", 1}};
}

inline json company(int id, const std::string& name, std::vector<json> shops) {
  return {{"company_id", id},   {"is_admin", 1},  {"company_name", name}, {"company_address", "addr"},
          {"province", "浙江"}, {"city", "杭州"}, {"area", "西湖"},       {"address", "路1号"},
          {"team", shops}};
}

inline json teamsReply(std::vector<json> companies) {
  std::size_t total = 0;
  for (const auto& c : companies) total += c["team"].size();
  return {{"response", {{"total", total}, {"list", companies}}}};
}

// Two companies: 公司1 with shops 11 and 12, 公司2 with shop 21.
inline json twoCompanies() {
  return teamsReply(
      {company(1, "公司1", {shop(11, "店铺11"), shop(12, "店铺12")}), company(2, "公司2", {shop(21, "店铺21")})});
}

inline json success() { return {{"response", {{"is_success", true}}}}; }

inline json permissions() {
  return {{"response",
           {{"wish_permission", 0},
            {"membercard_permission", 1},
            {"tag_permission", 1},
            {"point_permission", 1},
            {"is_promocard_weixin_cansync", true},
            {"is_support_sellingcard", true}}}};
}

// The main interface as the guide screen opens it.
struct MainInterface : platform::ViewController {};

// The program's start-up for these screens: the guide screen as the window's root, every folder
// wired, toasts on the window, the chat socket recorded instead of opened.
class SigninScreenTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    accounttest::AccountTest::SetUp();
    MZAppStartup::wire();
    // Without the shell's page hooks, as these screens were first tested: the guide leaving takes
    // down a loading HUD in its window, and these tests read the HUD the shop list shows over it.
    platform::ViewController::setLifeCycleHooks({});
    auto& registry = platform::ScreenRegistry::shared();
    registry.registerScreen(MZGuideViewController::kMainStoryboard, MZGuideViewController::kMainIdentifier,
                            [] { return std::make_shared<MainInterface>(); });
    registry.registerScreen("CreateShop", "CreateShop", [] {
      auto screen = std::make_shared<platform::ViewController>();
      screen->setTitle("创建店铺");
      return screen;
    });
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    MZChatSocketSwitch::setHooks(
        {[this] { socketCalls.push_back("open"); }, [this] { socketCalls.push_back("close"); }});
    images = mztest::FakeImageLoader::install();
    // The guide starts under the splash; with nothing to show it ends after its one-second wait.
    http->on("GET", "/gw/entry/xsm.activity.ad.start/1.0.0/get")
        .json({{"response", {{"image_url", ""}, {"is_show", false}}}})
        .once();
    guide = std::make_shared<MZGuideViewController>();
    mztest::ui::showInWindow(guide);
    mztest::ui::advance(1);
    settle();
    http->forgetRequests();
  }

  // Replies, then transitions and the toasts' fades.
  void settle() {
    mztest::settle();
    mztest::ui::advance(platform::ViewController::kTransitionDuration);
  }
  // Every toast text on the window now; the toasts then end.
  std::vector<std::string> toasts() {
    auto texts = mztest::ui::windowOverlayTexts();
    mztest::ui::advance(5);
    std::vector<std::string> out;
    for (const auto& t : texts) {
      if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
    }
    return out;
  }
  static bool hudVisible() { return MZProgressHUD::shared()->isVisible(); }
  // Paths of the requests sent so far, in order.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : http->requests()) out.push_back(r.path);
    return out;
  }

  // The shop list as the More tab opens it: over the main interface, in its own navigation stack.
  std::shared_ptr<MZTeamTableViewController> openFromMoreTab() {
    auto entry = platform::ScreenRegistry::shared().instantiate(MZTeamTableViewController::kStoryboard,
                                                                MZTeamTableViewController::kEntryIdentifier);
    EXPECT_TRUE(entry);
    auto main = guide->presentedViewController();
    EXPECT_TRUE(main) << "the main interface is not open";
    main->presentViewController(*entry, true);
    settle();
    auto navigation = std::dynamic_pointer_cast<platform::NavigationController>(*entry);
    return std::dynamic_pointer_cast<MZTeamTableViewController>(navigation->viewControllers().front());
  }

  // Signed in with shop 11 of company 1 chosen, the main interface open.
  void signInWithShop(std::int64_t teamId = 11) {
    signIn("tok", teamId);
    MZKeyChainController::setTeamChoosed(true);
    mztest::storeCompany(1, std::string("公司1"));
    guide->checkCredentials();
    settle();
  }

  std::shared_ptr<mztest::FakeImageLoader> images;
  std::shared_ptr<MZGuideViewController> guide;
  std::vector<std::string> socketCalls;
};

}  // namespace signintest
