/*
 * Runs the overview tab against scripted replies: the header by user level, the income panel,
 * shortcut rows, advertisement banners, notice banner, arrears overlay, secured-transaction prompt
 * and menu. Each test sets the level and queues replies, calls showOverview() and then steers by
 * viewWillAppear(), notifications, taps or direct calls, settling before it checks what a reply
 * brought. An appearance asks for the dashboard again, so a reply for it has to be ready before a
 * return to the overview. The balance and the shop status are kept once answered and not asked
 * again.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "account/MZShopRights.h"
#include "finance/MZArrearsView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ApplicationNotifications.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZOverviewViewController.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using nlohmann::json;
using VC = MZOverviewViewController;

// Written out in full rather than taken from the services, so a changed path in a service shows up
// here as an unanswered request.
constexpr const char* kDashboardPath = "/gw/oauthentry/xsm.shop.dashboard/1.0.0/get";
constexpr const char* kNoticePath = "/gw/oauthentry/xsm.activity.emergency/1.0.0/get";
constexpr const char* kBalancePath = "/gw/oauthentry/xsm.funds.account.balance/1.0.0/enough";
constexpr const char* kFundPath = "/gw/oauthentry/mzv.dashboard.fund/1.0.0/detail";
constexpr const char* kShopPath = "/gw/oauthentry/mzv.shop/1.0.0/get";

json ad(const std::string& pic, const std::string& url) { return {{"item_pic", pic}, {"h5_url", url}}; }

// The defaults describe a shop with nothing to show: no pending orders, no income, no newcomer
// picture and two empty advertisement lists. A test sets just the fields it is about; the figures
// 128, 356 and 12 are the same in every reply.
struct Dashboard {
  int delivery = 0, feedback = 0;
  std::string month = "0", total = "0", pic = "", url = "";
  // The first list feeds the banner above the navigation row, the second the one in the section
  // below it.
  json ads = json::array({json::array(), json::array()});
  json reply() const {
    return {{"response",
             {{"wait_delivery", delivery}, {"wait_feedback", feedback}, {"seven_order", 128}, {"today_uv", 356},
              {"yesterday_add_guest", 12}, {"month_income", month}, {"total_income", total}, {"newcomer_pic", pic},
              {"newcomer_url", url}, {"homepage_ads", ads}}}};
  }
};

json notice(bool shown, const std::string& title) {
  return {{"response", {{"is_show", shown}, {"title", title}, {"url", "http://127.0.0.1/notice"}}}};
}

json fundDetail() {
  json points = json::array();
  // Days 6 to 12 make seven points, the fewest the chart draws, and 7 * 100.00 gives the 700.00
  // below.
  for (int day = 6; day <= 12; ++day) points.push_back({{"date", "202612" + std::string(day < 10 ? "0" : "") + std::to_string(day)}, {"pay", "100.00"}});
  return {{"response", {{"avg_pay", "100.00"}, {"max_pay", "100.00"}, {"pay_amount", "700.00"}, {"point_list", points.dump()}}}};
}

json balance(bool enough) { return {{"response", {{"is_enough", enough}}}}; }

class Made : public platform::ViewController {
 public:
  explicit Made(std::string name) { setTitle(std::move(name)); }
};

class OverviewScreenTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    // Starts the arrears record afresh, so that the overview's first appearance asks for the
    // balance.
    MZShopRights::shared().billingStarted();
    images = mztest::FakeImageLoader::install();
    MZWebViewController::registerScreens();
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    auto& registry = platform::ScreenRegistry::shared();
    for (auto [storyboard, identifier] : {std::pair{"Overview", "shopRevenue"}, std::pair{"QRCode", "ShopQRVC"},
                                          std::pair{"CreateProduct", "createproductvc"}}) {
      const std::string name = std::string(storyboard) + "/" + identifier;
      registry.registerScreen(storyboard, identifier, [name] { return std::make_shared<Made>(name); });
    }
    MZStatisticsScreens::registerScreens();
  }

  // A web page the screen pushes, answered once.
  void page(const std::string& path) {
    // Used up by one visit, so a test that opens the same page three times has to call this three
    // times.
    http->on("GET", path).reply(200, "text/html; charset=utf-8", "<title>" + path + "</title>").once();
  }
  void setLevel(std::int64_t level) { platform::UserDefaults::standard().set("UserLevel", level); }

  // The overview as the first tab of a tab bar in a navigation stack, chosen as the main tab bar
  // chooses a tab: the title and the bar items from the tab's protocol answers.
  void showOverview() {
    // The level must be stored and the first replies queued before this call, because showing the
    // view already sends the requests.
    overview = std::make_shared<VC>();
    tabs = std::make_shared<platform::TabBarController>();
    tabs->setViewControllers({overview, std::make_shared<Made>("other")});
    // The tab bar controller, not the overview, is on the stack, so root and the later top()
    // comparisons mean tabs.
    root = tabs;
    nav = platform::NavigationController::make(tabs);
    mztest::ui::showInWindow(nav);
    chooseOverviewTab();
    settle();
  }
  void chooseOverviewTab() {
    // The bar shows the item of the controller on the stack, so the overview's answers are copied
    // there.
    auto& item = tabs->navigationItem();
    item.setTitle(overview->titleForTabbarNav());
    item.setRightBarButtonItems(overview->rightButtonsForTabbarNav());
    item.setLeftBarButtonItems(overview->leftButtonsForTabbarNav());
  }
  std::string label(long tag) {
    auto shown = std::dynamic_pointer_cast<platform::Label>(overview->notCustomerServiceView->viewWithTag(tag));
    // A missing label reads "(none)", so a comparison fails with a clear text instead of a null
    // being used.
    return shown ? shown->text() : "(none)";
  }
  // Null counts as outside: the chart and the banner may not exist yet, or may have been taken out
  // of the panel.
  bool inIncomePanel(const std::shared_ptr<platform::View>& view) const {
    return view && view->superview() == overview->incomeView;
  }
  // The rows of the table as the text display would name them: the reuse identifier of each.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    auto& table = *overview->overviewTable;
    // Cells are asked of the table model directly, so the rows do not depend on scrolling or on
    // what is visible, and building them also creates the banner views.
    for (long s = 0; s < overview->tableModel->numberOfSections(table); ++s) {
      for (long r = 0; r < overview->tableModel->numberOfRows(table, s); ++r) {
        auto cell = overview->tableModel->cellForRow(table, {s, r});
        out.push_back(std::to_string(s) + ":" + cell->reuseIdentifier());
      }
    }
    return out;
  }

  std::shared_ptr<mztest::FakeImageLoader> images;
  std::vector<std::string> toastTexts;
  std::shared_ptr<VC> overview;
  std::shared_ptr<platform::TabBarController> tabs;
};

}  // namespace

TEST_F(OverviewScreenTest, EachLevelGetsItsHeaderTitleAndBarItems) {
  struct Case {
    std::int64_t level;
    bool figures;
    std::string title;
    std::size_t barItems;
  };
  const double width = platform::Screen::main().bounds().width();
  for (const auto& c : {Case{0, false, "店铺主页", 0}, Case{1, true, "shop", 1}, Case{2, true, "shop", 1}}) {
    SCOPED_TRACE(c.level);
    setLevel(c.level);
    http->on("POST", kDashboardPath).json(Dashboard{}.reply()).once();
    http->on("POST", kNoticePath).json(notice(false, "")).once();
    // Levels 0 and 1 have their balance asked. For level 2 the check is marked done below, leaving
    // the secured-transaction question, whose answer 1 means no prompt.
    if (c.level == 0 || c.level == 1) http->on("POST", kBalancePath).json(balance(true)).once();
    if (c.level == 2) http->on("POST", kShopPath).json({{"response", {{"shop", {{"status", {{"is_secured_transactions", 1}}}}}}}}).once();
    // All levels run as the same shop, so the record is reset each time or the second level would
    // find the balance already checked.
    MZShopRights::shared().billingStarted();
    // Passes the recorded is_enough back in, which marks the check done without changing its
    // result.
    if (c.level == 2) MZShopRights::shared().arrearsChecked(MZShopRights::shared().arrears()->is_enough);
    showOverview();
    EXPECT_EQ(tabs->navigationItem().title(), c.title);
    EXPECT_EQ(overview->notCustomerServiceView->isHidden(), !c.figures);
    EXPECT_EQ(overview->isCustomerServiceView->isHidden(), c.figures);
    // The header with figures scales with the width: at 320 it is 195 + 20 = 215. Customer service
    // gets a fixed 172.
    const double height = c.figures ? width * 390 / 640 + 20 : 172;
    EXPECT_DOUBLE_EQ(overview->headView->frame().height(), height);
    EXPECT_EQ(tabs->navigationItem().leftBarButtonItems().size(), c.barItems);
    EXPECT_EQ(tabs->navigationItem().rightBarButtonItems().size(), c.barItems);
    EXPECT_EQ(overview->incomeView->gestureRecognizers().empty(), !c.figures) << "the income tap is for levels 1 and 2";
    // The overlay's uncovering brings the items back only where the tab bar gives them.
    platform::NotificationCenter::defaultCenter().post(VC::kReloadBarItem);
    EXPECT_EQ(tabs->navigationItem().leftBarButtonItems().size(), c.barItems);
    EXPECT_EQ(tabs->navigationItem().rightBarButtonItems().size(), c.barItems);
    EXPECT_FALSE(mztest::ui::visibleAlert()) << "no secured-transaction prompt";
  }
}

TEST_F(OverviewScreenTest, TheIncomePanelIsDrawnInItsGradientFromTheTopDown) {
  setLevel(1);
  http->on("POST", kDashboardPath).json(Dashboard{}.reply()).once();
  http->on("POST", kNoticePath).json(notice(false, "")).once();
  http->on("POST", kBalancePath).json(balance(true)).once();
  showOverview();
  // At scale 1 a pixel is a point, so view heights can be used as pixel rows.
  auto picture = overview->incomeView->renderImage(1);
  ASSERT_TRUE(picture);
  // The last row above the figures strip, which lies in the header but outside the gradient.
  const int foot = static_cast<int>(overview->headView->frame().height() - VC::kFiguresStripHeight) - 1;
  EXPECT_EQ(picture->pixel(2, 0).green8(), 104) << "RGB(255,104,100) at the top";
  // The last row lies just short of the gradient's end, so 66 is allowed where the end colour has
  // 64.
  EXPECT_LE(picture->pixel(2, foot).green8(), 66) << "RGB(255,64,60) at the bottom";
}

TEST_F(OverviewScreenTest, TheDashboardShowsFromTheStoreThenFromTheServerAndOnPullDown) {
  setLevel(1);
  Dashboard first;
  first.delivery = 2;
  http->on("POST", kDashboardPath).json(first.reply()).once();
  http->on("POST", kNoticePath).json(notice(false, "")).once();
  http->on("POST", kBalancePath).json(balance(true)).once();
  showOverview();
  EXPECT_EQ(label(VC::kOrdersLabel), "128");
  EXPECT_EQ(label(VC::kVisitorsLabel), "356");
  EXPECT_EQ(label(VC::kNewCustomersLabel), "12");
  EXPECT_EQ(rows(), (std::vector<std::string>{"0:centerCell1", "0:naviCell"}));

  // Shown again: the stored dashboard at once, the server's when it comes.
  Dashboard second;
  second.delivery = 0;
  // Holding the reply separates the two steps: while it is outstanding, the rows can come from
  // nowhere but the store.
  http->on("POST", kDashboardPath).json(second.reply()).hold().once();
  overview->viewWillAppear(false);
  EXPECT_EQ(rows(), (std::vector<std::string>{"0:centerCell1", "0:naviCell"})) << "the stored one";
  http->releaseHeld();
  settle();
  EXPECT_EQ(rows(), (std::vector<std::string>{"0:naviCell"}));
  EXPECT_TRUE(requestsTo(kBalancePath).size() == 1) << "the balance is asked once per shop";

  // Pull-down asks again; a failure keeps what is shown, tells why and ends the refresh.
  http->on("POST", kDashboardPath).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  // The refresh state is read before settle(), while the request is still open, and again after
  // the failure.
  overview->refreshControl->userTriggered();
  EXPECT_TRUE(overview->refreshControl->isRefreshing());
  settle();
  EXPECT_FALSE(overview->refreshControl->isRefreshing());
  EXPECT_EQ(toastTexts, std::vector<std::string>{"稍后再试"});
  EXPECT_EQ(label(VC::kOrdersLabel), "128");
  // One request each for the first showing, the second appearance and the pull-down.
  EXPECT_EQ(requestsTo(kDashboardPath).size(), 3u);
  EXPECT_EQ(requestsTo(kDashboardPath).back().parameters().at("fields"), MZOverviewService::kDashboardFields);
}

TEST_F(OverviewScreenTest, TheIncomePanelShowsTheLineTheNewcomerBannerOrNeither) {
  setLevel(1);
  struct Case {
    std::string total, month, pic;
    bool chart, banner;
    std::string tapOpens;
  };
  // The chart needs income both in total and this month; the banner needs no total income and a
  // picture. With 5000 in total but 0 this month neither shows. The tap depends on the total
  // alone: the revenue screen above zero, the newcomer page at zero even without a banner.
  const std::vector<Case> cases = {
      {"5000", "300", "", true, false, "Overview/shopRevenue"},
      {"0", "0", "http://127.0.0.1/new.png", false, true, "newcomer"},
      {"0", "0", "", false, false, "newcomer"},
      {"5000", "0", "http://127.0.0.1/new.png", false, false, "Overview/shopRevenue"},
      // After the chart: a shop without income brings the banner back.
      {"0", "0", "http://127.0.0.1/new.png", false, true, "newcomer"},
  };
  http->on("POST", kNoticePath).json(notice(false, "")).once();
  http->on("POST", kBalancePath).json(balance(true)).once();
  // Only the first case draws the chart, and this one reply also covers the return to it.
  http->on("POST", kFundPath).json(fundDetail()).once();
  for (int i = 0; i < 3; ++i) page("/welcome");
  // One overview runs through all the cases, so each also checks that the views of the previous
  // one are gone.
  bool shown = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total + "/" + c.month + "/" + c.pic);
    Dashboard d;
    d.total = c.total;
    d.month = c.month;
    d.pic = c.pic;
    d.url = "127.0.0.1/welcome";
    http->on("POST", kDashboardPath).json(d.reply()).once();
    if (!shown) showOverview();
    else overview->viewWillAppear(false);
    shown = true;
    settle();
    EXPECT_EQ(overview->incomeLb->text(), c.month);
    EXPECT_EQ(inIncomePanel(overview->lineChart), c.chart);
    EXPECT_EQ(inIncomePanel(overview->newcomerHostView), c.banner);
    if (c.chart) {
      EXPECT_EQ(overview->lineChart->frame(),
                platform::Rect(0, VC::kChartTop, platform::Screen::main().bounds().width(),
                               overview->incomeView->frame().height() - VC::kChartTop));
      EXPECT_EQ(overview->lineChart->dataArray.size(), 7u);
    }
    if (c.banner) {
      EXPECT_EQ(overview->newcomerImageView->imageURL(), c.pic);
    }
    overview->incomeAction();
    settle();
    if (c.tapOpens.empty()) {
      EXPECT_EQ(top(), tabs);
      continue;
    }
    if (c.tapOpens == "newcomer") {
      auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
      ASSERT_TRUE(page);
      EXPECT_EQ(page->url(), "http://127.0.0.1/welcome") << "a scheme is added";
      EXPECT_FALSE(page->openJSBridge());
    } else {
      EXPECT_EQ(top()->title(), c.tapOpens);
    }
    // Back on the overview, which asks again.
    http->on("POST", kDashboardPath).json(d.reply()).once();
    nav->popViewController(false);
    settle();
  }
}

TEST_F(OverviewScreenTest, ShortcutsBannersAndTheGridFollowTheDashboard) {
  setLevel(1);
  struct Case {
    int delivery, feedback;
    json ads;
    std::vector<std::string> rows;
    std::vector<std::string> counts;  // the shortcut row's count labels
  };
  // Four advertisements of which two can be shown: an empty picture and one that is not an address
  // are left out.
  const json head = json::array({ad("http://127.0.0.1/h1.png", "http://127.0.0.1:8084/h1"), ad("", "http://127.0.0.1/none"),
                                  ad("not an address", "http://127.0.0.1/bad"), ad("http://127.0.0.1/h2.png", "http://127.0.0.1:8084/h2")});
  const json foot = json::array({ad("http://127.0.0.1/f1.png", "http://127.0.0.1/f1")});
  // With both counts set, the shortcuts share centerCell2 and the labels come out as feedback,
  // then delivery, with 150 cut to "99+". A single count takes centerCell1 and shows 150 in full.
  // A zero count has no shortcut, and two zeros have no row.
  const std::vector<Case> cases = {
      {0, 0, json::array({json::array(), json::array()}), {"0:naviCell"}, {}},
      {150, 3, json::array({head, json::array()}), {"0:centerCell2", "0:centerCell3", "0:naviCell"}, {"3", "99+"}},
      {150, 0, json::array({json::array(), foot}), {"0:centerCell1", "0:naviCell", "1:centerCell3"}, {"150"}},
      {0, 7, json::array({head}), {"0:centerCell1", "0:naviCell"}, {"7"}},  // one list only: no banners
  };
  http->on("POST", kNoticePath).json(notice(false, "")).once();
  http->on("POST", kBalancePath).json(balance(true)).once();
  bool shown = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.delivery) + "/" + std::to_string(c.feedback));
    Dashboard d;
    d.delivery = c.delivery;
    d.feedback = c.feedback;
    d.ads = c.ads;
    http->on("POST", kDashboardPath).json(d.reply()).once();
    if (!shown) showOverview();
    else overview->viewWillAppear(false);
    shown = true;
    settle();
    EXPECT_EQ(rows(), c.rows);
    if (c.counts.empty()) continue;
    auto cell = overview->tableModel->cellForRow(*overview->overviewTable, {0, 0});
    std::vector<std::string> counts;
    // The tags also hold the captions, so those two texts are filtered out and just the numbers
    // remain.
    for (long tag : {101L, 102L, 103L}) {
      if (auto l = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(tag)); l && l->text() != "待发货" && l->text() != "维权订单")
        counts.push_back(l->text());
    }
    EXPECT_EQ(counts, c.counts);
  }
  // The head banner shows only the advertisements with a usable picture, and a tap opens the
  // advertisement of that picture with the token and the bridge.
  page("/h2");
  Dashboard d;
  d.ads = json::array({head, foot});
  http->on("POST", kDashboardPath).json(d.reply()).once();
  overview->viewWillAppear(false);
  settle();
  (void)rows();
  // The scroll view comes with the banner's cell, so the rows() call before, whose result is not
  // needed, has to stay.
  ASSERT_TRUE(overview->headerADsScrollView);
  EXPECT_EQ(overview->headerADsScrollView->imageUrlArray(),
            (std::vector<std::string>{"http://127.0.0.1/h1.png", "http://127.0.0.1/h2.png"}));
  EXPECT_TRUE(overview->headerADsScrollView->isTimerRunning());
  // Index 1 counts the pictures shown, so it means h2; in the list as sent, position 1 is the one
  // without a picture.
  overview->autoCarouselView(*overview->headerADsScrollView, 1);
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
  // The token is appended to the address, so only the beginning is compared.
  EXPECT_EQ(page->url().rfind("http://127.0.0.1:8084/h2", 0), 0u) << page->url();
  EXPECT_NE(page->url().find("access_token="), std::string::npos) << page->url();
  EXPECT_TRUE(page->openJSBridge());
  http->on("POST", kDashboardPath).json(d.reply()).once();
  nav->popViewController(false);
  settle();
  // Leaving the screen has to stop the carousel's timer, which would otherwise keep turning a
  // banner nobody sees.
  overview->viewWillDisappear(false);
  EXPECT_FALSE(overview->headerADsScrollView->isTimerRunning());
}

TEST_F(OverviewScreenTest, TheNoticeBannerGrowsTheHeaderOpensItsPageAndIsReadAgainWhenActive) {
  setLevel(1);
  const double width = platform::Screen::main().bounds().width();
  http->on("POST", kDashboardPath).json(Dashboard{}.reply()).once();
  http->on("POST", kBalancePath).json(balance(true)).once();
  http->on("POST", kNoticePath).json(notice(true, "物流暂停")).once();
  page("/notice");
  showOverview();
  EXPECT_TRUE(overview->isShowNotice);
  // The notice adds 35 to the header, and it does so only while both is_show and a title are
  // there.
  EXPECT_DOUBLE_EQ(overview->headView->frame().height(), width * 390 / 640 + 20 + 35);
  EXPECT_EQ(overview->noticeView->label()->text(), "物流暂停");
  ASSERT_TRUE(mztest::ui::tapView(*overview->hintHostView));
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->url(), "http://127.0.0.1/notice");
  EXPECT_TRUE(page->openJSBridge());
  http->on("POST", kDashboardPath).json(Dashboard{}.reply()).once();
  nav->popViewController(false);
  settle();

  // Shown but without a title: hidden, the header as before. A failure hides it too.
  for (const json& reply : {notice(true, ""), json{{"error_response", {{"code", 50000}, {"msg", "x"}}}}}) {
    http->on("POST", kNoticePath).json(reply).once();
    // Returning to the foreground asks for the notice, so its reply has to be queued before the
    // notification is posted.
    platform::NotificationCenter::defaultCenter().post(platform::kApplicationDidBecomeActiveNotification);
    settle();
    EXPECT_FALSE(overview->isShowNotice);
    EXPECT_DOUBLE_EQ(overview->headView->frame().height(), width * 390 / 640 + 20);
  }
}

TEST_F(OverviewScreenTest, AShopInArrearsIsCoveredOnceAskedAndTheCheckRunsOncePerShop) {
  setLevel(1);
  // Without once() this answers each dashboard request of the test.
  http->on("POST", kDashboardPath).json(Dashboard{}.reply());
  http->on("POST", kNoticePath).json(notice(false, "")).once();
  // A failed check changes nothing and is asked again on the next appearance.
  http->on("POST", kBalancePath).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  showOverview();
  auto overlay = MZArrearsView::shareInstance();
  EXPECT_FALSE(overlay->isShown());
  // is_first_load stays set after a failure, and that is what makes the next appearance ask again.
  EXPECT_TRUE(MZShopRights::shared().arrears()->is_first_load);
  EXPECT_EQ(tabs->navigationItem().leftBarButtonItems().size(), 1u);

  http->on("POST", kBalancePath).json(balance(false)).once();
  page("/v2/mzvapp/recharge/xsmBalanceRecharge");
  overview->viewWillAppear(false);
  settle();
  EXPECT_TRUE(overlay->isShown());
  EXPECT_EQ(overlay->superview(), overview->view());
  EXPECT_FALSE(MZShopRights::shared().arrears()->is_first_load);
  EXPECT_FALSE(MZShopRights::shared().arrears()->is_enough);
  EXPECT_TRUE(tabs->navigationItem().leftBarButtonItems().empty()) << "hidden while covered";
  EXPECT_TRUE(tabs->navigationItem().rightBarButtonItems().empty());
  chooseOverviewTab();
  EXPECT_TRUE(tabs->navigationItem().rightBarButtonItems().empty()) << "the protocol gives none while in arrears";

  // Later appearances use the stored state without asking.
  overview->viewWillAppear(false);
  settle();
  EXPECT_TRUE(overlay->isShown());
  // The failed request and the one that found too little money; the third appearance added none.
  EXPECT_EQ(requestsTo(kBalancePath).size(), 2u);

  // Paid (as the foreground check or the recharge page would find): uncovered, items back.
  MZShopRights::shared().balanceChanged(true);
  overview->viewWillAppear(false);
  settle();
  EXPECT_FALSE(overlay->isShown());
  EXPECT_EQ(tabs->navigationItem().leftBarButtonItems().size(), 1u);
  EXPECT_EQ(tabs->navigationItem().rightBarButtonItems().size(), 1u);
}

TEST_F(OverviewScreenTest, SeniorAdministratorsArePromptedOnceForSecuredTransactions) {
  setLevel(2);
  http->on("POST", kDashboardPath).json(Dashboard{}.reply());
  http->on("POST", kNoticePath).json(notice(false, "")).once();
  // Level 2 has its balance asked like the others when the check is not marked done beforehand;
  // the shop status is asked as well.
  http->on("POST", kBalancePath).json(balance(true)).once();
  // Status 0 brings up the prompt, where the 1 of the level test keeps it away.
  http->on("POST", kShopPath).json({{"response", {{"shop", {{"status", {{"is_secured_transactions", 0}}}}}}}}).once();
  page("/v2/mzvapp/secured");
  showOverview();
  auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title, "佩萝担保交易");
  EXPECT_EQ(alert->message, "加入担保交易成为优质商户，让客户在您的店铺购物更安心");
  auto sent = requestsTo(kShopPath).at(0).parameters();
  EXPECT_EQ(sent.at("shop_id"), "7");
  EXPECT_EQ(sent.at("add_status"), "1");
  ASSERT_TRUE(mztest::ui::pressAlertButton("了解更多"));
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
  EXPECT_NE(page->url().find("/v2/mzvapp/secured"), std::string::npos);
  EXPECT_NE(page->url().find("access_token=tok"), std::string::npos);
  nav->popViewController(false);
  settle();

  // The stored record answers from now on: no second prompt, nothing asked.
  overview->viewWillAppear(false);
  settle();
  EXPECT_FALSE(mztest::ui::visibleAlert());
  EXPECT_EQ(requestsTo(kShopPath).size(), 1u);
}

TEST_F(OverviewScreenTest, TheMenuAndTheHeaderButtonsReachTheShopActions) {
  setLevel(1);
  // Asked again each time the overview comes back to the front.
  http->on("POST", kDashboardPath).json(Dashboard{}.reply());
  http->on("POST", kNoticePath).json(notice(false, "")).once();
  http->on("POST", kBalancePath).json(balance(true)).once();
  // The traffic, order and fans charts ask for their week, the fans chart for the totals and settings too.
  http->on("POST", "/gw/oauthentry/mzv.dashboard.flow/1.0.0/detail").json({{"response", json::object()}}).once();
  http->on("POST", "/gw/oauthentry/mzv.dashboard.order/1.0.0/detail").json({{"response", json::object()}}).once();
  http->on("POST", "/gw/oauthentry/mzv.dashboard.fans/1.0.0/detail").json({{"response", json::object()}}).once();
  http->on("POST", "/gw/oauthentry/mzv.dashboard.fans/1.0.0/info").json({{"response", json::object()}}).once();
  http->on("POST", "/gw/oauthentry/mzv.shop.weixin.setting/1.0.0/get").json({{"response", json::object()}}).once();
  showOverview();
  // The figures open the chart container on their category.
  for (auto [tag, category] : {std::pair{VC::kFlowButton, "流量统计"}, std::pair{VC::kCustomerButton, "客户统计"},
                               std::pair{VC::kOrderButton, "订单统计"}}) {
    auto button = std::dynamic_pointer_cast<platform::Button>(overview->notCustomerServiceView->viewWithTag(tag));
    ASSERT_TRUE(button && mztest::ui::tap(*button));
    settle();
    EXPECT_EQ(top()->title(), category);
    nav->popViewController(false);
    settle();
  }
  // The menu: the smaller frame, then the larger on a 1242 x 2208 screen mode.
  for (auto [size, scale, frame] : {std::tuple{platform::Size{320, 568}, 2.0, platform::Rect(320 - 145, 57, 135, 85)},
                                    std::tuple{platform::Size{414, 736}, 3.0, platform::Rect(414 - 172, 57, 162, 102)}}) {
    platform::Screen::main().setSize(size);
    platform::Screen::main().setScale(scale);
    // The menu is placed from the screen's size and scale when shown, so those are set first; the
    // second call shows it again without closing the first.
    overview->showMenu();
    ASSERT_TRUE(overview->menu && overview->menu->isShown());
    EXPECT_EQ(overview->menu->frame(), frame);
  }
  ASSERT_EQ(overview->menu->itemButtons().size(), 2u);
  ASSERT_TRUE(mztest::ui::tap(*overview->menu->itemButtons()[0]));
  settle();
  EXPECT_FALSE(overview->menu->isShown());
  // The editor is presented over nav, so nav's own top would still be the tab bar.
  auto editor = mztest::ui::topViewController();
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->title(), "CreateProduct/createproductvc");
  auto modal = editor->navigationController();
  ASSERT_TRUE(modal) << "the goods editor in a navigation controller of its own";
  EXPECT_NE(modal, nav);
  ASSERT_TRUE(modal->presentingViewController());
  // Dismissing through the presenter clears the editor, so that the pushes below are seen on nav
  // again.
  modal->presentingViewController()->dismissViewController(false);
  settle();

  // Customer service reaching "添加商品" (through items the overlay put back) is refused.
  setLevel(0);
  overview->createProductAction();
  auto alert = mztest::ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "暂无权限");
  ASSERT_TRUE(mztest::ui::pressAlertButton("确定"));

  // The action picks its target by button tag: one a registered screen, the other the shop's web
  // page.
  overview->customerServicePermissionAction(VC::kShopQRButton);
  settle();
  EXPECT_EQ(top()->title(), "QRCode/ShopQRVC");
  nav->popViewController(false);
  settle();
  page("/v2/showcase/homepage");
  overview->customerServicePermissionAction(VC::kHomePageButton);
  settle();
  auto home = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(home);
  EXPECT_EQ(home->url(), MZURLHelper::shareShopURL());
}
