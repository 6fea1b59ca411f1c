/*
 * Checks the overlay that covers a tab's root with the recharge page while the balance is too low.
 * The fixture signs in, shows a root that names its notifications and records each one posted,
 * while the stubbed pages carry pelorajs links that the tests click by index. A click travels from
 * the page through the bridge to the overlay, which pushes a page, reloads one, or asks for the
 * balance and uncovers the root. The overlay is one shared object, so it keeps its page and its
 * last root between calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "finance/MZArrearsView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZWebViewController.h"

namespace {

using nlohmann::json;

constexpr const char* kRechargePath = "/v2/mzvapp/recharge/xsmBalanceRecharge";
constexpr const char* kDetailPath = "/v2/mzvapp/recharge/detail";
constexpr const char* kBalancePath = "/gw/oauthentry/xsm.funds.account.balance/1.0.0/enough";

// A link's place in the vector is the index clickLink takes, so the order must match the enums
// below. Nothing is escaped, so a link must not contain a double quote.
std::string html(const std::string& title, const std::vector<std::string>& links) {
  std::string body;
  for (const auto& l : links) body += "<a href=\"" + l + "\">" + l + "</a>";
  return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// The recharge page's links, in order.
enum RechargeLink { kOpenDetail, kPaid, kReloadSelf };
// The page the recharge page opens.
enum DetailLink { kBack, kReloadDetail };

// A tab root that takes part in the overlay's notifications.
class CoveredRoot : public platform::ViewController, public MZArrearsCoveredRoot {
 public:
  // The overlay asks the root for these names, posting the first when it covers the root and the
  // second when it uncovers it.
  std::optional<std::string> arrearsHideNotification() const override { return "testHideBarItem"; }
  std::optional<std::string> arrearsReloadNotification() const override { return "testReloadBarItem"; }
};

class ArrearsViewTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  // The base set-up and the sign-in come first, and the web screens are registered before a test
  // opens a page. The toast sink writes into this fixture, so the texts can be compared.
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZShopRights::shared().billingStarted();
    MZWebViewController::registerScreens();
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    covered = std::make_shared<CoveredRoot>();
    covered->setTitle("covered");
    root = covered;
    nav = platform::NavigationController::make(covered);
    mztest::ui::showInWindow(nav);
    settle();
    for (const char* name : {"testHideBarItem", "testReloadBarItem"}) {
      // The tokens are stored in a member so that the observers last as long as the test. The
      // captured name points to a string literal and stays valid.
      observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
          name, [this, name](const platform::Notification&) { posted.emplace_back(name); }));
    }
  }
  void rechargePage() {
    // There is no once(), so reloads get the same page. The link's inner address is
    // percent-encoded because it is a query value inside another address; the bridge has to decode
    // it before opening the page.
    http->on("GET", kRechargePath)
        .reply(200, "text/html; charset=utf-8",
               html("余额充值", {"pelorajs://gotoWebview?page=detail&url=http%3A%2F%2F127.0.0.1%3A8084%2Fv2%2Fmzvapp%2Frecharge%2Fdetail",
                                "pelorajs://doAction?action=Refresh_Payment_Success", "pelorajs://doAction?action=page_reload"}));
  }
  // The root goes in first, because showInController covers whichever root was set last.
  void cover(const std::shared_ptr<platform::ViewController>& screen) {
    auto overlay = MZArrearsView::shareInstance();
    overlay->setRootVC(screen);
    overlay->showInController();
    settle();
  }
  std::shared_ptr<CoveredRoot> covered;
  std::vector<std::string> posted;
  std::vector<std::string> toastTexts;
  std::vector<platform::ObserverToken> observers;
};

}  // namespace

TEST_F(ArrearsViewTest, CoveringFollowsTheLastRootAndMakesTheRechargePageOnce) {
  rechargePage();
  auto overlay = MZArrearsView::shareInstance();
  cover(covered);
  ASSERT_TRUE(overlay->isShown());
  EXPECT_EQ(overlay->superview(), covered->view());
  const auto screen = platform::Screen::main().bounds();
  // The root's view lies under the translucent navigation bar (no tab bar here): the cover starts
  // below the bar and reaches the bottom, not half under the bar.
  EXPECT_EQ(overlay->frame(), platform::Rect(0, 64, screen.width(), screen.height() - 64));
  EXPECT_EQ(overlay->backgroundColor(), platform::Color::lightGray());
  // Covering posts the hide name once and not the reload name.
  EXPECT_EQ(posted, std::vector<std::string>{"testHideBarItem"});
  ASSERT_TRUE(overlay->smallWebView());
  EXPECT_TRUE(overlay->smallWebView()->openJSBridge());
  EXPECT_EQ(overlay->smallWebView()->transition(), MZWebViewController::kPresented);
  // The page's address carries the token of the signed-in account.
  EXPECT_NE(overlay->smallWebView()->url().find("access_token=tok"), std::string::npos);
  EXPECT_EQ(overlay->smallWebView()->webview()->document().title(), "余额充值");

  // Covered again: the same page, not loaded again.
  auto page = overlay->smallWebView();
  cover(covered);
  EXPECT_EQ(overlay->smallWebView(), page);
  // Still one request after covering twice, so the page was kept and not fetched again.
  EXPECT_EQ(requestsTo(kRechargePath).size(), 1u);

  // Another root (one that takes no part) takes the one overlay; the first is uncovered silently.
  auto marketing = std::make_shared<platform::ViewController>();
  // Emptied so that the checks below see only what the move to the other root posts.
  posted.clear();
  cover(marketing);
  EXPECT_EQ(overlay->superview(), marketing->view());
  // The new root has no names to post, and the old one gets no reload although the overlay has
  // left it.
  EXPECT_TRUE(posted.empty());
  overlay->removeFromController();
  EXPECT_FALSE(overlay->isShown());
  EXPECT_TRUE(posted.empty());

  // Uncovering a participating root posts its reload even when it was not covered.
  overlay->setRootVC(covered);
  // The overlay was already taken down above, so the post depends on the root that is set and not
  // on whether it was covered.
  overlay->removeFromController();
  EXPECT_EQ(posted, std::vector<std::string>{"testReloadBarItem"});
}

// Two web pages are alive at once, the small one inside the overlay and the big one pushed over
// it. The request counts show which of them a bridge action reached.
TEST_F(ArrearsViewTest, PagesOpenedByTheRechargePageArePushedAndActOnThemselves) {
  rechargePage();
  http->on("GET", kDetailPath).reply(200, "text/html; charset=utf-8",
                                     html("说明", {"pelorajs://doAction?action=back", "pelorajs://doAction?action=page_reload"}));
  auto overlay = MZArrearsView::shareInstance();
  cover(covered);
  auto small = overlay->smallWebView();
  ASSERT_TRUE(small->webview()->clickLink(kOpenDetail));
  settle();
  auto big = overlay->bigWebView();
  ASSERT_TRUE(big);
  EXPECT_EQ(top(), big) << "pushed on the covered root's navigation";
  EXPECT_TRUE(big->openJSBridge());
  EXPECT_EQ(big->url(), "http://127.0.0.1:8084/v2/mzvapp/recharge/detail");

  // "page_reload" from the pushed page reloads that page, not the recharge page.
  ASSERT_TRUE(big->webview()->clickLink(kReloadDetail));
  settle();
  // One request from opening the page and one from its reload; the recharge page stays at one.
  EXPECT_EQ(requestsTo(kDetailPath).size(), 2u);
  EXPECT_EQ(requestsTo(kRechargePath).size(), 1u);
  // "back" from the pushed page goes back from it.
  ASSERT_TRUE(big->webview()->clickLink(kBack));
  settle();
  EXPECT_EQ(top(), covered);
  // Going back removes only the pushed page, and the root underneath is still covered.
  EXPECT_TRUE(overlay->isShown());
  // The recharge page's own "page_reload" reloads it.
  ASSERT_TRUE(small->webview()->clickLink(kReloadSelf));
  settle();
  EXPECT_EQ(requestsTo(kRechargePath).size(), 2u);
}

// Clicks the paid link three times on the same page, with a different balance reply each time: an
// error, not enough, enough. The uncovering case comes last, so the earlier ones start from a
// covered root.
TEST_F(ArrearsViewTest, AFinishedRechargeUncoversOnlyOnceTheBalanceIsEnough) {
  rechargePage();
  auto overlay = MZArrearsView::shareInstance();
  // Starts from a known false, so the failed reply can be seen to leave the flag as it was.
  MZShopRights::shared().balanceChanged(false);
  cover(covered);
  auto small = overlay->smallWebView();
  struct Case {
    json reply;
    bool covered;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {{{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}, true, {"稍后再试"}},
      {{{"response", {{"is_enough", false}}}}, true, {}},
      {{{"response", {{"is_enough", true}}}}, false, {}},
  };
  // Counts the load made by cover(). Each click adds one, giving 2, 3 and 4.
  std::size_t loads = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply.dump());
    posted.clear();
    toastTexts.clear();
    // once() uses the reply up, so the next case gets its own and not this one again.
    http->on("POST", kBalancePath).json(c.reply).once();
    ASSERT_TRUE(small->webview()->clickLink(kPaid));
    settle();
    EXPECT_EQ(requestsTo(kRechargePath).size(), ++loads) << "the recharge page reloads";
    EXPECT_EQ(toastTexts, c.toasts);
    EXPECT_EQ(overlay->isShown(), c.covered);
    // An error counts as not enough: the flag stays false and the cover stays on.
    EXPECT_EQ(MZShopRights::shared().arrears()->is_enough, !c.covered);
    EXPECT_EQ(posted, c.covered ? std::vector<std::string>{} : std::vector<std::string>{"testReloadBarItem"});
  }
  EXPECT_EQ(requestsTo(kBalancePath).back().parameters().at("mzv_id"), "7");
}
