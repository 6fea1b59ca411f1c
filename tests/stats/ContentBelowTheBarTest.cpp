#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZFanBasicInfoController.h"
#include "stats/MZOverviewViewController.h"
#include "stats/MZPVFlowController.h"
#include "stats/MZRevenueController.h"
#include "stats/MZSeriesChartController.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/SessionSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZWebViewController.h"

namespace {

// The overview and every chart are laid under the translucent navigation bar; what they show
// must start below it, as on the phone, where their tables are inset by the bar.
class ContentBelowTheBarTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZShopRights::shared().billingStarted();
    images = mztest::FakeImageLoader::install();
    MZServiceEnvironment::setToast([](const std::string&) {});
    MZWebViewController::registerScreens();
    MZStatisticsScreens::registerScreens();
    mztest::storeSession({{"prf_tr", 1}});
  }

  // The menu's figures and the revenue week: what the menu and the revenue chart ask first.
  void answerMenuAndRevenue() {
    // The menu needs its figures for rows.
    http->on("POST", "/gw/oauthentry/mzv.dashboard/1.0.0/common")
        .json({{"response",
                {{"seven_income", "123.5"},
                 {"yesterday_order", 7},
                 {"today_uv", 12},
                 {"yesterday_add_guest", 3},
                 {"yesterday_pv", 40}}}});
    // The revenue week runs from 980 to 1520: the top of its line is what the bar would hide.
    nlohmann::json points = nlohmann::json::array();
    for (int day = 6; day <= 12; ++day) {
      points.push_back({{"date", "202612" + std::string(day < 10 ? "0" : "") + std::to_string(day)},
                        {"pay", std::to_string(980 + (day - 6) * 90) + ".00"}});
    }
    http->on("POST", "/gw/oauthentry/mzv.dashboard.fund/1.0.0/detail")
        .json({{"response",
                {{"avg_pay", "1250.00"},
                 {"max_pay", "1520.00"},
                 {"pay_amount", "8750.00"},
                 {"point_list", points.dump()}}}});
  }
  // Every other screen's first requests.
  void answerTheOtherScreens() {
    // The overview's notice shows at the top of its list.
    http->on("POST", "/gw/oauthentry/xsm.activity.emergency/1.0.0/get")
        .json({{"response", {{"is_show", true}, {"title", "停机维护通知"}, {"url", "http://127.0.0.1/notice"}}}});
    // A bound service account gives the customers chart its row to the fan pies.
    http->on("POST", "/gw/oauthentry/mzv.shop.weixin.setting/1.0.0/get")
        .json({{"response",
                {{"is_bind_weixin", true},
                 {"is_weixin_service", true},
                 {"is_weixin_unauthorized_service", false},
                 {"is_weixin_publisher", false},
                 {"is_weixin_unauthorized_publisher", false}}}});
    // The other screens are laid out before their figures come.
    for (const char* path :
         {"xsm.shop.dashboard/1.0.0/get", "xsm.funds.account.balance/1.0.0/enough", "mzv.dashboard.order/1.0.0/detail",
          "mzv.dashboard.flow/1.0.0/detail", "mzv.dashboard.fans/1.0.0/info", "mzv.dashboard.fans/1.0.0/detail",
          "mzv.dashboard.interact/1.0.0/detail", "mzv.dashboard.flow/1.0.0/page", "mzv.dashboard.flow/1.0.0/source"}) {
      http->on("POST", std::string("/gw/oauthentry/") + path).hold();
    }
  }

  // The statistics menu in a navigation stack; a row opens the chart container of its category.
  std::shared_ptr<MZStatisticsChartController> openChart(long row) {
    showNavigationStack();
    auto menu = std::make_shared<MZStatisticsViewController>();
    push(menu);
    EXPECT_TRUE(mztest::ui::selectRow(*menu->tableView, {0, row}));
    settle();
    auto container = std::dynamic_pointer_cast<MZStatisticsChartController>(top());
    EXPECT_TRUE(container && container->chartController);
    return container;
  }

  double barBottom() const { return mztest::ui::windowBottom(*nav->navigationBar()); }

  std::shared_ptr<mztest::FakeImageLoader> images;
};

// Where the table's content begins in the window: the top of its first heading or row.
double contentTop(const platform::TableView& table) { return table.convertRect({0, 0, 0, 0}, nullptr).minY(); }

}  // namespace

TEST_F(ContentBelowTheBarTest, TheOverviewAndEveryChartStartBelowTheNavigationBar) {
  answerMenuAndRevenue();
  answerTheOtherScreens();
  struct Shown {
    std::shared_ptr<platform::TableView> table;
    std::shared_ptr<platform::View> chart;  // null: the screen's chart is inside its rows
  };
  auto chartOf = [](const std::shared_ptr<MZStatisticBaseController>& screen) -> std::shared_ptr<platform::View> {
    if (auto revenue = std::dynamic_pointer_cast<MZRevenueController>(screen)) return revenue->lineChart;
    if (auto series = std::dynamic_pointer_cast<MZSeriesChartController>(screen)) return series->lineChart;
    return nullptr;
  };
  auto chartScreen = [this, chartOf](long row) {
    auto container = openChart(row);
    if (!container || !container->chartController) return Shown{};
    return Shown{container->chartController->tableView, chartOf(container->chartController)};
  };
  struct Case {
    const char* name;
    std::function<Shown()> open;
  };
  const std::vector<Case> cases = {
      {"overview",
       [this] {
         auto overview = std::make_shared<MZOverviewViewController>();
         auto tabs = std::make_shared<platform::TabBarController>();
         tabs->setViewControllers({overview, std::make_shared<platform::ViewController>()});
         nav = platform::NavigationController::make(tabs);
         mztest::ui::showInWindow(nav);
         settle();
         return Shown{overview->overviewTable, nullptr};
       }},
      {"revenue", [&] { return chartScreen(0); }},
      {"orders", [&] { return chartScreen(1); }},
      {"traffic", [&] { return chartScreen(2); }},
      {"customers", [&] { return chartScreen(3); }},
      {"interaction", [&] { return chartScreen(4); }},
      {"page view pies",
       [&] {
         auto container = openChart(2);
         if (!container) return Shown{};
         const auto items = container->navigationItem().rightBarButtonItems();
         EXPECT_EQ(items.size(), 2u);
         if (items.size() == 2) items[1]->action()(*items[1]);
         settle();
         auto pies = std::dynamic_pointer_cast<MZPVFlowController>(top());
         EXPECT_TRUE(pies);
         return pies ? Shown{pies->tableView, nullptr} : Shown{};
       }},
      {"fan pies",
       [&] {
         auto container = openChart(3);
         if (!container || !container->chartController) return Shown{};
         EXPECT_TRUE(mztest::ui::selectRow(*container->chartController->tableView, {1, 0}));
         settle();
         auto pies = std::dynamic_pointer_cast<MZFanBasicInfoController>(top());
         EXPECT_TRUE(pies);
         return pies ? Shown{pies->tableView, nullptr} : Shown{};
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto shown = c.open();
    ASSERT_TRUE(shown.table);
    EXPECT_EQ(contentTop(*shown.table), barBottom());
    if (shown.chart) {
      EXPECT_GE(mztest::ui::windowTop(*shown.chart), barBottom());
    }
    // The text display reads the first row still: it lies in view, below the bar.
    const auto rows = shown.table->indexPathsForVisibleRows();
    if (shown.table->numberOfRowsInAllSections() > 0) {
      ASSERT_FALSE(rows.empty());
      EXPECT_GE(shown.table->convertRect(shown.table->rectForRow(rows.front()), nullptr).minY(), barBottom());
    }
  }
}

TEST_F(ContentBelowTheBarTest, AChartChosenInTheShownContainerStartsBelowTheBarToo) {
  answerMenuAndRevenue();
  http->on("POST", "/gw/oauthentry/mzv.dashboard.order/1.0.0/detail").hold();
  auto container = openChart(0);
  ASSERT_TRUE(container);
  for (const std::string category : {"订单统计", "营收统计"}) {
    SCOPED_TRACE(category);
    ASSERT_TRUE(mztest::ui::tap(*container->customTitleButton));
    auto chooser = container->categoryController;
    ASSERT_TRUE(chooser);
    const auto& all = chooser->categoryArray();
    const auto at = std::find(all.begin(), all.end(), category) - all.begin();
    ASSERT_TRUE(mztest::ui::selectRow(*chooser->categoryTableView(), {0, static_cast<long>(at)}));
    settle();
    ASSERT_TRUE(container->chartController);
    const auto& table = *container->chartController->tableView;
    EXPECT_EQ(contentTop(table), barBottom());
    EXPECT_EQ(table.contentInset().top, barBottom()) << "the bar's amount is not added twice";
  }
}
