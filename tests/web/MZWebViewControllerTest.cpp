/*
 * Drives the web page screen inside a navigation stack against a local test server, from loading
 * and titles to bridge commands, sharing, redirects and the back button. A test registers a page
 * on the server, pushes a screen for it and waits until it settles; it then sends bridge addresses
 * as navigations of the page or taps bar buttons, and reads the result from the stack, the bar,
 * the server's request list or the log. The server's address is set as the mobile web base, which
 * is what makes its pages platform pages. Share controller, session and cashier setup are shared
 * by the process.
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "service/MZServerConfig.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/http/TestPlatformServer.h"
#include "tests/support/ui/UIDriver.h"
#include "tests/web/BridgePage.h"
#include "web/share/MZShareController.h"
#include "web/MZURLHelper.h"
#include "web/PLURLCoder.h"
#include "web/MZWebViewController.h"
#include "tests/support/SessionSupport.h"

namespace ui = mztest::ui;

namespace {

class Cashier : public platform::ViewController {};
// A subclass, so that the cashier search can be shown to compare exact types instead of accepting
// anything derived from Cashier.
class SpecialCashier : public Cashier {};

struct WebPageScreen : ::testing::Test {
  mztest::TestPlatformServer server;
  std::shared_ptr<platform::ViewController> root = std::make_shared<platform::ViewController>();
  // Members are initialised in the order they are declared, so root has to stay above navigation,
  // which is built from it.
  std::shared_ptr<platform::NavigationController> navigation = platform::NavigationController::make(root);
  std::vector<std::string> logged;

  void SetUp() override {
    MZWebViewController::registerScreens();
    auto c = MZServerConfig::current();
    // Platform membership is judged by the configured bases. A second test server has another
    // address and therefore counts as outside.
    c.mobileWebBase = server.baseUrl();
    MZServerConfig::set(c);
    ui::showInWindow(navigation);
    root->setTitle("root");
    // The sink points into this fixture and has to be gone before it is destroyed, which TearDown
    // sees to.
    platform::setLogSink([this](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
  }
  void TearDown() override { platform::setLogSink({}); }

  // Registers the reply and returns the full address. It has to run before the page is requested,
  // but not before the screen that links to it is opened.
  std::string page(const std::string& path, const std::string& html) {
    server.replyRaw(path, 200, "text/html; charset=utf-8", html);
    return server.baseUrl() + path;
  }
  // A screen may not have its web view yet, so the wait covers its creation as well as the load.
  // The extra half second lets animations and delayed work finish. The result tells only whether
  // the load ended, not whether it succeeded.
  static bool settle(MZWebViewController& screen) {
    bool done = mztest::runUntil([&] { return screen.webview() && !screen.webview()->isLoading(); });
    ui::advance(0.5);
    return done;
  }
  // The screen is returned even if it did not settle; the failure is recorded and the test goes
  // on.
  std::shared_ptr<MZWebViewController> push(const std::string& url, bool bridge = true) {
    auto screen = MZWebViewController::webViewWithUrl(url, MZWebViewController::kPushed, bridge);
    navigation->pushViewController(screen, false);
    EXPECT_TRUE(settle(*screen));
    return screen;
  }
  // The page sends a bridge message as a page would: by starting the load of its address.
  static void send(MZWebViewController& screen, const std::string& url) {
    // Going through the navigation entry gives the screen its chance to take the address as a
    // bridge message before the web view loads it.
    screen.webview()->receiveNavigation(url, platform::WebViewNavigationType::Other);
    settle(screen);
  }
  // Counts requests by exact path, which shows whether a reload really reached the server.
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.path == path;
    return n;
  }
  static std::vector<std::string> rightTitles(MZWebViewController& screen) {
    std::vector<std::string> titles;
    for (const auto& item : screen.navigationItem().rightBarButtonItems()) titles.push_back(item->title());
    return titles;
  }
};

}  // namespace

TEST_F(WebPageScreen, ShowsAPlatformPageAndMarksItReady) {
  const auto url = page("/v2/p", "<title>订单详情</title><p>Order</p>");
  auto screen = MZWebViewController::webViewWithUrl(url, MZWebViewController::kPushed, true);
  // push() is not used here because it waits for the load, and the loading title and the network
  // indicator can be seen only before that.
  navigation->pushViewController(screen, false);
  EXPECT_EQ(screen->title(), "加载中…");
  EXPECT_TRUE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  ASSERT_TRUE(settle(*screen));
  EXPECT_EQ(screen->title(), "订单详情");
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_EQ(screen->webview()->stringByEvaluatingJavaScriptFromString("window.isReadyForPeLoraJSBridge"), "1.1");
  EXPECT_EQ(screen->lastUrl(), url);
  EXPECT_EQ(screen->webview()->tag(), MZWebViewController::kWebViewTag);
  EXPECT_EQ(screen->navigationItem().backBarButtonItem()->title(), "");
  // A pushed screen relies on the navigation bar's back button and gets no left button; the
  // presented one in the back test below has one.
  EXPECT_EQ(screen->navigationItem().leftBarButtonItem(), nullptr);
}

TEST_F(WebPageScreen, AFailedLoadSaysSoAndDropsTheLoadingTitle) {
  // The server does answer, with HTML, but status 500 must still count as a failed load.
  server.replyRaw("/v2/gone", 500, "text/html", "<p>boom</p>");
  auto screen = push(server.baseUrl() + "/v2/gone");
  EXPECT_NE(screen->title(), "加载中…");
  const auto toasts = ui::windowOverlayTexts();
  ASSERT_EQ(toasts.size(), 1u);
  // rfind from position 0 equals 0 exactly when the text starts with the prefix, so whatever
  // follows it is left open.
  EXPECT_EQ(toasts[0].rfind("页面加载失败", 0), 0u) << toasts[0];
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(WebPageScreen, BackFromThePageLeavesByHowTheScreenWasShown) {
  const auto url = page("/v2/p", "<title>P</title>");
  auto pushed = push(url);
  send(*pushed, "pelorajs://doAction?action=back#top");  // not the action back
  EXPECT_EQ(ui::topViewController(), pushed);
  // A navigation to the blank page must not replace the page, so the request address stays what it
  // was.
  send(*pushed, "about:blank");
  EXPECT_EQ(pushed->webview()->requestURL(), url);
  send(*pushed, "pelorajs://doAction?action=back");
  EXPECT_EQ(ui::topViewController(), root);
  // One request in all: the load by push(). None of the three navigations sent since then reached
  // the server for this page.
  EXPECT_EQ(requestsTo("/v2/p"), 1u);  // bridge messages are never loaded

  // The same back action must dismiss a presented screen instead of popping it. It is wrapped in a
  // navigation controller, which gives it a bar for its left button.
  auto presented = MZWebViewController::webViewWithUrl(url, MZWebViewController::kPresented, true);
  root->presentViewController(platform::NavigationController::make(presented), false);
  ASSERT_TRUE(settle(*presented));
  ASSERT_TRUE(presented->navigationItem().leftBarButtonItem());
  send(*presented, "pelorajs://doAction?action=back");
  EXPECT_EQ(root->presentedViewController(), nullptr);

  // With a mode of 7 the back action neither pops nor dismisses, and the screen stays on top.
  auto other = MZWebViewController::webViewWithUrl(url, 7, true);
  navigation->pushViewController(other, false);
  ASSERT_TRUE(settle(*other));
  send(*other, "pelorajs://doAction?action=back");
  EXPECT_EQ(ui::topViewController(), other);
}

TEST_F(WebPageScreen, ThePageReloadsOnceWhenItAsksAndTheUserAsOftenAsHeTaps) {
  const auto url = page("/v2/p", "<title>P</title>");
  auto screen = push(url);
  send(*screen, "pelorajs://doAction?action=page_reload");  // as a page asking in its load handler
  // One request from the push and one from the reload the page asked for.
  EXPECT_EQ(requestsTo("/v2/p"), 2u);
  // The page has used up its one reload. Further requests are ignored whichever command carries
  // them, otherwise a page that asks each time it loads would reload without end.
  send(*screen, "pelorajs://doAction?action=page_reload");
  send(*screen, "pelorajs://putData?datatype=notice&pageAction=reloadCurrentPage");
  EXPECT_EQ(requestsTo("/v2/p"), 2u);
  // The button is a screen's to keep in its bar, as the screens built on this one keep theirs
  // through every load.
  auto reloadButton = screen->reloadBtnAsRightBarButtonItem();
  EXPECT_EQ(reloadButton->title(), "刷新");
  // Without this the finished load would clear the bar, and the second tap below would have no
  // button in it to press.
  screen->staticRightBarButtonItemArray = std::vector{reloadButton};
  screen->navigationItem().setRightBarButtonItems({reloadButton});
  ASSERT_TRUE(ui::tap(*reloadButton));
  settle(*screen);
  ASSERT_TRUE(ui::tap(*reloadButton));
  settle(*screen);
  // Two requests from before plus one for each tap: the limit on the page's own reloads does not
  // apply to the user.
  EXPECT_EQ(requestsTo("/v2/p"), 4u);
}

TEST_F(WebPageScreen, UserDataGoesOnlyToPlatformPagesAndArrivesIntact) {
  auto session = MZKeyChainController::sharedInstance();
  // The nickname mixes quotes, a line separator and a text that would close the script call, so it
  // arrives intact only if it is escaped on the way.
  mztest::storeSession({{"prf_ti", 77}, {"prf_un", "13800000000"}, {"prf_nn", "O'Neil \"大王\"\xe2\x80\xa8');window.hacked=1;('"}});
  auto screen = push(page("/v2/p", "<title>P</title>"));
  ASSERT_TRUE(installBridgePage(*screen->webview()));
  send(*screen, "pelorajs://getData?datatype=userInfo");
  auto events = dataReadyEvents(*screen->webview());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "userInfoReady");
  // user_id, user_name and nick_name come from prf_ti, prf_un and prf_nn. The stored session has
  // no gender, and the page gets "0" for it.
  EXPECT_EQ(nlohmann::json::parse(events[0].second),
            (nlohmann::json{{"gender", "0"}, {"user_id", 77}, {"user_name", "13800000000"}, {"nick_name", *session->nickName()}}));
  EXPECT_EQ(screen->webview()->stringByEvaluatingJavaScriptFromString("String(window.hacked)"), "undefined");

  mztest::TestPlatformServer foreign;
  foreign.replyRaw("/x", 200, "text/html", "<title>X</title>");
  auto outside = push(foreign.baseUrl() + "/x");
  // The bridge object is installed here too, so the empty event list below means that data was
  // withheld and not that the page could not receive it.
  ASSERT_TRUE(installBridgePage(*outside->webview()));
  send(*outside, "pelorajs://getData?datatype=userInfo");
  EXPECT_TRUE(dataReadyEvents(*outside->webview()).empty());
  EXPECT_NE(logged.back().find("not given to a page outside the platform"), std::string::npos);
}

TEST_F(WebPageScreen, SharingTakesThePagesTitleLinkAndPicture) {
  auto screen = push(page("/v2/p", "<title>Goods</title><link rel=icon href='/i.png'>"));
  auto button = screen->shareBtnAsRightBarButtonItem();
  EXPECT_EQ(button->title(), "推广");
  // In the bar, as the screens that offer it show it.
  screen->navigationItem().setRightBarButtonItem(button);
  screen->navigationController()->updateNavigationBar();
  // First request: the page's own title, address and icon, the icon's relative link resolved
  // against the server.
  ui::tap(*button);
  // Second request: the values come from the message, not from the page. desc becomes the title,
  // and title becomes the short title.
  send(*screen, "pelorajs://doAction?action=share&desc=D&title=T&link=http%3A%2F%2Fl&imgs_url=http%3A%2F%2Fi");
  // Set only now, so the two earlier requests still take their short titles from the page and from
  // the message.
  screen->shareShortTitle = "";
  // This page names no icon, which makes the third request fall back to the default logo.
  const auto plain = page("/v2/q", "<title>Q</title>");
  screen->webview()->receiveNavigation(plain);
  settle(*screen);
  screen->share();
  // The sheet fetches its pictures before the grid opens; the test ends only once they answered.
  EXPECT_TRUE(mztest::runUntil([] { return !MZShareController::shareInstance().isLoading(); }));
  const auto& requests = MZShareController::shareInstance().requests();
  ASSERT_EQ(requests.size(), 3u);
  const std::vector<std::string> channels = {"微信", "朋友圈", "QQ好友", "QQ空间", "复制链接", "微博"};
  // The order of the channels is part of the check, since the lists are compared element by
  // element.
  EXPECT_EQ(requests[0].sort, channels);
  EXPECT_EQ(requests[0].title, "Goods");
  EXPECT_EQ(requests[0].shortTitle, "Goods");
  EXPECT_EQ(requests[0].url, server.baseUrl() + "/v2/p");
  EXPECT_EQ(requests[0].image, server.baseUrl() + "/i.png");
  EXPECT_EQ(requests[0].thumbImage, server.baseUrl() + "/i.png");
  // A page shared this way brings no product pictures, no handler and no controller.
  EXPECT_FALSE(requests[0].productImageUrls || requests[0].hasHandler || requests[0].hasController);
  EXPECT_EQ(requests[1].title, "D");
  EXPECT_EQ(requests[1].shortTitle, "T");
  EXPECT_EQ(requests[1].url, "http://l");
  EXPECT_EQ(requests[1].image, "http://i");
  EXPECT_EQ(requests[2].shortTitle, "");  // set, even empty, wins over the title
  EXPECT_EQ(requests[2].image, MZURLHelper::wechatShareDefaultLogoURL());
}

TEST_F(WebPageScreen, PagesConfigureTheRightButtonUnlessTheCreatorFixedThem) {
  const auto url = page("/v2/p", "<title>P</title>");
  auto screen = push(url);
  auto configure = [&](const std::string& json) {
    send(*screen, "pelorajs://configNative?configs=" + PLURLCoder::encodeString(json));
  };
  // Both entries are valid, but the bar ends up with one button, from the last of them. Where a
  // title and an icon are both given, the title is shown.
  configure(R"([{"type":"nav_item_right","title":"A","action":"page_reload"},
                {"type":"nav_item_right","title":"Share","icon_url":"http://x/i.png","action":"page_share"}])");
  EXPECT_EQ(rightTitles(*screen), std::vector<std::string>{"Share"});
  ui::tap(*screen->navigationItem().rightBarButtonItem());
  // The share controller is a shared instance, so a count of 1 holds only if requests of earlier
  // tests are not kept.
  EXPECT_EQ(MZShareController::shareInstance().requests().size(), 1u);
  // Without a title the icon alone still makes a button, and its title is empty.
  configure(R"([{"type":"nav_item_right","action":"page_share","icon_url":"http://x/i.png"}])");
  ASSERT_EQ(screen->navigationItem().rightBarButtonItems().size(), 1u);
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), "");
  // An unknown action leaves no button at all; the one configured before does not stay behind.
  configure(R"([{"type":"nav_item_right","title":"?","action":"unknown"}])");
  EXPECT_TRUE(rightTitles(*screen).empty());
  configure(R"([{"type":"nav_item_right","title":"R","action":"page_reload"}])");
  screen->reload();
  settle(*screen);
  EXPECT_TRUE(rightTitles(*screen).empty());  // a finished load drops what the last page configured

  auto fixed = MZWebViewController::webViewWithUrl(url, MZWebViewController::kPushed, true);
  // Set before the push, so the buttons are already fixed when the first load finishes.
  fixed->staticRightBarButtonItemArray = std::vector{fixed->reloadBtnAsRightBarButtonItem()};
  navigation->pushViewController(fixed, false);
  settle(*fixed);
  send(*fixed, "pelorajs://configNative?configs=" +
                   PLURLCoder::encodeString(R"([{"type":"nav_item_right","title":"B","action":"page_share"}])"));
  EXPECT_EQ(rightTitles(*fixed), std::vector<std::string>{"刷新"});
  // The page's configuration is still recorded, though the bar does not show it.
  EXPECT_EQ(fixed->modelFromJS().title, "B");
}

TEST_F(WebPageScreen, TheRedirectButtonOpensItsRecordOrLogsWhyNot) {
  mztest::storeSession({{"prf_ti", 5}});
  MZKeyChainController::sharedInstance()->setToken("tk");
  const auto next = page("/v2/next", "<title>Next</title>");
  auto screen = push(page("/v2/p", "<title>P</title>"));
  auto redirect = [&](const nlohmann::json& parameters) {
    nlohmann::json item = {{"type", "nav_item_right"}, {"title", "Go"}, {"action", "page_redirect"}};
    // A null stands for leaving the key out entirely, not for sending it with a null value.
    if (!parameters.is_null()) item["action_parameters"] = parameters;
    send(*screen, "pelorajs://configNative?configs=" + PLURLCoder::encodeString(nlohmann::json::array({item}).dump()));
    ui::tap(*screen->navigationItem().rightBarButtonItem());
    ui::advance(0.5);
  };
  // Neither attempt opens anything: the first has no parameters, the second just an address. The
  // log is read after the second.
  redirect(nullptr);
  redirect({{"detail_url", next}});
  EXPECT_EQ(logged.back(), "action_parameters参数错误");
  EXPECT_EQ(ui::topViewController(), screen);
  // The required keys are added to the address in the order listed, so mzv_id comes before the
  // token. webview_title becomes the short title for sharing, and has_share puts the share button
  // in the new screen's bar.
  redirect({{"detail_url", next}, {"required_keys", {"mzv_id", "token"}}, {"has_title", 1}, {"webview_title", "S"},
            {"has_share", 1}});
  auto opened = std::dynamic_pointer_cast<MZWebViewController>(ui::topViewController());
  ASSERT_TRUE(opened && opened != screen);
  EXPECT_EQ(opened->loadUrl(), next + "?mzv_id=5&access_token=tk&access_token_type=oauth");
  EXPECT_EQ(opened->shareShortTitle, "S");
  EXPECT_EQ(rightTitles(*opened), std::vector<std::string>{"推广"});
  EXPECT_TRUE(opened->openJSBridge());
}

TEST_F(WebPageScreen, TheCashierReplacesThePageOrIsReturnedTo) {
  // The first function makes a cashier, the second recognises one already in the stack. It
  // compares typeid, so SpecialCashier does not match. The setting is static and outlives this
  // test.
  MZWebViewController::setCashierScreens({[] { return std::make_shared<Cashier>(); },
                                          [](const platform::ViewController& s) { return typeid(s) == typeid(Cashier); }});
  const auto url = page("/v2/p", "<title>P</title>");
  auto cashier = std::make_shared<Cashier>();
  navigation->pushViewController(cashier, false);
  auto screen = push(url);
  send(*screen, "pelorajs://gotoNative?page=cashier_manage");
  // A matching cashier lies below the page, so the stack goes back to that very instance and no
  // new one is made.
  EXPECT_EQ(ui::topViewController(), cashier);

  auto tabs = std::make_shared<platform::TabBarController>();
  tabs->setViewControllers({std::make_shared<platform::ViewController>(), std::make_shared<platform::ViewController>()});
  // The second tab is selected first, so that the return to tab 0 checked at the end is a visible
  // change.
  tabs->setSelectedIndex(1);
  navigation->setViewControllers({tabs, std::make_shared<SpecialCashier>()}, false);
  auto replaced = push(url);
  send(*replaced, "pelorajs://gotoNative?page=cashier_manage");
  auto stack = navigation->viewControllers();
  // The special cashier does not match, so the page on top is replaced by a new Cashier: tabs,
  // special cashier and new cashier make 3, and the page itself is gone.
  ASSERT_EQ(stack.size(), 3u);
  EXPECT_TRUE(std::dynamic_pointer_cast<SpecialCashier>(stack[1]));
  EXPECT_EQ(typeid(*stack[2]), typeid(Cashier));
  EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(WebPageScreen, WithoutTheBridgeBridgeAddressesAreOrdinaryLoads) {
  auto screen = push(page("/v2/p", "<title>P</title>"), false);
  EXPECT_FALSE(screen->jsbridge());
  // The ready mark is missing as well, so a page can tell that it has no bridge to talk to.
  EXPECT_EQ(screen->webview()->stringByEvaluatingJavaScriptFromString("String(window.isReadyForPeLoraJSBridge)"),
            "undefined");
  send(*screen, "pelorajs://doAction?action=back");
  EXPECT_EQ(ui::topViewController(), screen);
  EXPECT_EQ(ui::windowOverlayTexts().size(), 1u);  // the web view could not load it
}

TEST_F(WebPageScreen, AnOutsideDelegateAnswersTheBridgeAndMayRunTheBuiltInsFirst) {
  struct Outside : PLSelvaneWebManagerDelegate {
    // Held weakly so that the delegate does not keep the screen alive after it has been popped.
    std::weak_ptr<MZWebViewController> screen;
    std::vector<std::string> actions;
    void doAction(const std::string& action, const nlohmann::json& params) override {
      auto page = screen.lock();
      // Built-in actions are handed back to the screen and not recorded. "pay" is not one of them
      // and lands in actions, while "back" is and pops the screen.
      if (page && page->isDefaultDoAction(action, params)) return page->defaultDoAction(action, params);
      actions.push_back(action);
    }
  };
  auto outside = std::make_shared<Outside>();
  auto screen = MZWebViewController::webViewWithUrl(page("/v2/p", "<title>P</title>"), MZWebViewController::kPushed, true);
  outside->screen = screen;
  // Set before the push, so that messages sent during the first load would already reach this
  // delegate.
  screen->setJsbridgeDelegate(outside);
  navigation->pushViewController(screen, false);
  settle(*screen);
  send(*screen, "pelorajs://doAction?action=pay");
  EXPECT_EQ(outside->actions, std::vector<std::string>{"pay"});
  send(*screen, "pelorajs://doAction?action=back");
  EXPECT_EQ(ui::topViewController(), root);
}

TEST_F(WebPageScreen, TheBackButtonGoesBackInThePageFirst) {
  auto screen = push(page("/v2/p", "<title>P</title><a href='/v2/q'>q</a>"));
  page("/v2/q", "<title>Q</title>");
  ASSERT_TRUE(screen->webview()->clickLink(0));
  settle(*screen);
  EXPECT_EQ(screen->title(), "Q");
  // tapBack gives false when the tap did not pop the screen: the web view had history and went
  // back to the first page instead.
  EXPECT_FALSE(ui::tapBack(*navigation));
  settle(*screen);
  EXPECT_EQ(screen->title(), "P");
  // The page's history is used up now, so the same button leaves the screen.
  EXPECT_TRUE(ui::tapBack(*navigation));
  ui::advance(0.5);
  EXPECT_EQ(ui::topViewController(), root);
}
