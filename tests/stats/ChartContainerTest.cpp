/*
 * Tests the statistics container, which shows one chart at a time under a title button that opens
 * a category chooser, and the web pages that may offer a help button. The first fixture answers
 * chart calls with empty dashboards, so the checks concern which controller, table and buttons are
 * in place rather than figures. Both fixtures register the screens and show a navigation stack
 * before a test pushes anything. Tests hold shared pointers to replaced choosers and charts so
 * that these can still be examined after the container has let them go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/MZKeyChainController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZChartKit.h"
#include "stats/MZFlowChartController.h"
#include "stats/MZFansChartController.h"
#include "stats/MZHelperWebController.h"
#include "stats/MZOrderChartController.h"
#include "stats/MZRevenueController.h"
#include "stats/MZStatisticService.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZWebViewController.h"
#include "tests/support/SessionSupport.h"

namespace {

using nlohmann::json;

class ChartContainerTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZServiceEnvironment::setToast([](const std::string&) {});
    MZStatisticsScreens::registerScreens();
    MZWebViewController::registerScreens();
    showNavigationStack();
    // Scripted for every test of this fixture because they open on 营收统计. The other charts' replies
    // are added by stubOtherCharts() when a test switches to them.
    http->on("POST", "/gw/oauthentry/" + std::string(MZStatisticService::kFundDetail.path)).json({{"response", json::object()}});
  }
  // Every other chart call answers an empty dashboard; the charts then show their empty state.
  void stubOtherCharts() {
    for (const auto& path : {MZStatisticService::kOrderDetail.path,
                             MZStatisticService::kFansDetail.path, MZStatisticService::kFansInfo.path}) {
      http->on("POST", "/gw/oauthentry/" + std::string(path)).json({{"response", json::object()}});
    }
    http->on("POST", "/gw/oauthentry/mzv.shop.weixin.setting/1.0.0/get").json({{"response", json::object()}});
  }
  // The cast is unchecked, so it relies on makeWithCategory() returning an
  // MZStatisticsChartController. The screen is pushed here, and the returned pointer gives the
  // test access to its parts.
  std::shared_ptr<MZStatisticsChartController> open(const std::string& category) {
    auto container = std::static_pointer_cast<MZStatisticsChartController>(MZStatisticsChartController::makeWithCategory(category));
    push(container);
    return container;
  }
  // Switches category the way a finger does: title button, then the row found by name, so the row
  // number need not be known. It returns void because the ASSERT macros require that; a failed one
  // leaves only this helper, and the calling test goes on.
  void choose(MZStatisticsChartController& container, const std::string& category) {
    ASSERT_TRUE(mztest::ui::tap(*container.customTitleButton));
    auto chooser = container.categoryController;
    ASSERT_TRUE(chooser);
    const auto& all = chooser->categoryArray();
    const auto at = std::find(all.begin(), all.end(), category) - all.begin();
    ASSERT_TRUE(mztest::ui::selectRow(*chooser->categoryTableView(), {0, static_cast<long>(at)}));
    settle();
  }
};

}  // namespace

TEST_F(ChartContainerTest, TheChooserListsTheCategoriesByRightsAndSwitchesTheChart) {
  stubOtherCharts();
  // With prf_tr at 1 the chooser lists five categories, with 0 only four. The value is stored
  // before the container opens, so each round starts with its own rights.
  for (auto [rights, count] : {std::pair{std::optional<std::int64_t>(1), 5u}, std::pair{std::optional<std::int64_t>(0), 4u}}) {
    mztest::storeSession({{"prf_tr", rights ? nlohmann::json(*rights) : nlohmann::json()}});
    auto container = open("营收统计");
    ASSERT_TRUE(mztest::ui::tap(*container->customTitleButton));
    auto chooser = container->categoryController;
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->categoryArray().size(), count);
    EXPECT_EQ(chooser->selectedCategory(), "营收统计");
    EXPECT_TRUE(chooser->view()->superview()) << "over the top-most screen";
    // The table's height is the computed one rounded down to whole points.
    EXPECT_DOUBLE_EQ(chooser->categoryTableView()->frame().height(), std::floor(chooser->getTableViewHeight()));
    // The local chooser pointer keeps the controller alive after the container drops it, so its
    // view can still be checked for removal.
    container->cancelChoise();
    settle();
    EXPECT_FALSE(chooser->view()->superview());
    EXPECT_FALSE(container->categoryController);
    nav->popViewController(false);
    settle();
  }

  // The loop ends with prf_tr at 0, so everything below runs with the shorter list of four. The
  // categories chosen from here on must be among those.
  auto container = open("营收统计");
  EXPECT_TRUE(std::dynamic_pointer_cast<MZRevenueController>(container->chartController));
  ASSERT_TRUE(container->salesTipsButton);
  // The tips button lives inside the chart's table, not in the container's view, so it goes away
  // together with the revenue chart.
  EXPECT_EQ(container->salesTipsButton->superview(), container->chartController->tableView);
  EXPECT_TRUE(container->navigationItem().rightBarButtonItems().empty());

  choose(*container, "订单统计");
  EXPECT_EQ(container->customTitleButton->currentTitle(), "订单统计");
  auto order = std::dynamic_pointer_cast<MZOrderChartController>(container->chartController);
  ASSERT_TRUE(order);
  EXPECT_EQ(order->tableView->superview(), container->view());
  // The chart holds the navigation controller weakly, hence lock(). It must be handed over on each
  // switch, since charts push their pages through it.
  EXPECT_EQ(order->navController.lock(), nav);
  ASSERT_EQ(container->navigationItem().rightBarButtonItems().size(), 1u) << "the help button";
  auto help = container->navigationItem().rightBarButtonItems().front();
  ASSERT_TRUE(help->image());
  EXPECT_EQ(help->image()->name(), "nav_help_btn");
  EXPECT_EQ(help->style(), platform::BarButtonItem::Style::Bordered);
  EXPECT_EQ(help->imageInsets(), (platform::EdgeInsets{3, -8, 0, 0}));
  EXPECT_FALSE(container->salesTipsButton) << "the sales tips belong to the revenue chart";
  // Counts tables lying directly in the container's view. A count of 2 would mean that the
  // previous chart's table was left under the new one.
  std::size_t tables = 0;
  for (const auto& v : container->view()->subviews()) tables += std::dynamic_pointer_cast<platform::TableView>(v) ? 1 : 0;
  EXPECT_EQ(tables, 1u) << "only the current chart's table";

  // The same category again rebuilds its chart.
  choose(*container, "订单统计");
  // The test still owns the old chart through order, so its address cannot be reused and different
  // pointers do mean a new chart.
  EXPECT_NE(container->chartController, order);

  choose(*container, "客户统计");
  EXPECT_TRUE(std::dynamic_pointer_cast<MZFansChartController>(container->chartController));
  // The order chart's help button must be taken down again; the bar is not merely added to on a
  // switch.
  EXPECT_TRUE(container->navigationItem().rightBarButtonItems().empty());
}

TEST_F(ChartContainerTest, LeavingWithTheChooserOpenShowsNoChooserOnReturnAndTheSalesTipsOpenTheirPage) {
  auto container = open("营收统计");
  ASSERT_TRUE(mztest::ui::tap(*container->customTitleButton));
  auto chooser = container->categoryController;
  // The appearance callbacks are called directly, so the container stays on the stack and only its
  // own clean-up is exercised.
  container->viewWillDisappear(false);
  container->viewWillAppear(false);
  EXPECT_FALSE(chooser->view()->superview());
  EXPECT_FALSE(container->categoryController);

  // Tapping the tips sends one request for this page, which is why the last entry in the log is
  // the one examined below.
  http->on("GET", "/v2/showcase/feature").reply(200, "text/html; charset=utf-8", "<title>提升销量</title>").once();
  ASSERT_TRUE(mztest::ui::tap(*container->salesTipsButton));
  settle();
  auto page = std::dynamic_pointer_cast<MZWebViewController>(top());
  ASSERT_TRUE(page);
  const auto sent = http->requests().back();
  EXPECT_EQ(sent.parameters()["alias"], "pg14code");
  EXPECT_FALSE(sent.parameters()["access_token"].empty()) << "the page carries the token";
}

namespace {

// The screens that load nothing of their own yet: no chart calls are scripted.
class StatisticsPagesTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  // Signs in and registers the same screens as the other fixture but leaves the scripting to each
  // test, so a test names exactly the calls its screens make.
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZStatisticsScreens::registerScreens();
    MZWebViewController::registerScreens();
    showNavigationStack();
  }
};

}  // namespace

TEST_F(StatisticsPagesTest, TheTrafficAndInteractionCategoriesShowTheirOwnScreens) {
  mztest::storeSession({{"prf_tr", 1}});
  // Each dashboard call is answered once, one for the category opened and one for the category
  // chosen afterwards.
  http->on("POST", "/gw/oauthentry/mzv.dashboard.flow/1.0.0/detail").json({{"response", json::object()}}).once();
  http->on("POST", "/gw/oauthentry/mzv.dashboard.interact/1.0.0/detail").json({{"response", json::object()}}).once();
  auto container = std::static_pointer_cast<MZStatisticsChartController>(MZStatisticsChartController::makeWithCategory("流量统计"));
  push(container);
  EXPECT_TRUE(std::dynamic_pointer_cast<MZFlowChartController>(container->chartController));
  // Selects the category directly, without going through the chooser's rows.
  container->didSelectCategory("互动统计");
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZInteractionController>(container->chartController));
  // Chosen while the container is shown, the chart's rows are there at once.
  EXPECT_EQ(container->chartController->tableView->visibleCells().size(), 1u);
  EXPECT_EQ(container->chartController->navController.lock(), nav);
}

TEST_F(StatisticsPagesTest, AStatisticsPageOffersItsHelpPageOnlyWithOne) {
  // A missing address and an empty one both yield no page, so callers have to check the result
  // before pushing it.
  EXPECT_FALSE(MZHelperWebController::webViewWithUrl(std::nullopt));
  EXPECT_FALSE(MZHelperWebController::webViewWithUrl(std::string()));
  http->on("GET", "/stats/day").reply(200, "text/html; charset=utf-8", "<title>每日流量</title><p>12</p>");
  http->on("GET", "/stats/plain").reply(200, "text/html; charset=utf-8", "<p>no title</p>");
  http->on("GET", "/help/chart").reply(200, "text/html; charset=utf-8", "<title>图表说明</title>");
  const std::string base = "http://127.0.0.1:8084";
  const struct {
    const char* path;
    std::string help;
    const char* title;
  } cases[] = {
      {"/stats/day", base + "/help/chart", "每日流量"},
      {"/stats/plain", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto page = MZHelperWebController::webViewWithUrl(base + c.path);
    ASSERT_TRUE(page);
    page->helpUrl = c.help;
    push(page);
    settle();
    EXPECT_EQ(page->title(), c.title) << "the page's own title once loaded";
    const auto buttons = page->navigationItem().rightBarButtonItems();
    if (c.help.empty()) {
      EXPECT_TRUE(buttons.empty());
    } else {
      ASSERT_EQ(buttons.size(), 1u) << "the help button stays after the page loaded";
      EXPECT_TRUE(buttons.front()->image());
      ASSERT_TRUE(mztest::ui::tap(*buttons.front()));
      settle();
      auto help = std::dynamic_pointer_cast<MZWebViewController>(nav->topViewController());
      // The comparison with page matters because the pushed help screen has to be a second
      // controller, not the statistics page still on top.
      ASSERT_TRUE(help && help != page);
      EXPECT_EQ(help->loadUrl(), c.help);
      // Takes off the help page only; the pop at the end of the loop takes off the statistics
      // page, so the next case starts from the root again.
      nav->popViewController(false);
      settle();
    }
    nav->popViewController(false);
    settle();
  }
}
