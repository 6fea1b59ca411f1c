/*
 * Runs the statistics menu and its counting label inside a navigation stack on a test clock. One
 * scripted reply feeds the menu; the stored rights decide how many rows show, and figures other
 * than zero count up with time. Tests script the reply first, then `open` stores the rights and
 * pushes the menu, because the rows are read straight after the push. Toasts are collected in a
 * list rather than shown.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/MZKeyChainController.h"
#include "platform/ui/CountingLabel.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZDashboardService.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "tests/support/SessionSupport.h"

namespace {

using nlohmann::json;
const std::string kCommon = "/gw/oauthentry/" + std::string(MZDashboardService::kCommon.path);

// The fixed fields give the rows 7, 3 and 40, so tests vary just the income (row 0) and the
// visitors (row 2).
json common(const std::string& income, int uv) {
  return {{"response", {{"seven_income", income}, {"yesterday_order", 7}, {"today_uv", uv}, {"yesterday_add_guest", 3},
                        {"yesterday_pv", 40}}}};
}

class StatisticsMenuTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    MZStatisticsScreens::registerScreens();
    showNavigationStack();
  }
  // The rights are written before the menu is built, and a missing value is stored as JSON null
  // rather than left out. Rights 1 give five rows; 0 and null give four. A reply must be scripted
  // beforehand.
  std::shared_ptr<MZStatisticsViewController> open(std::optional<std::int64_t> rights) {
    mztest::storeSession({{"prf_tr", rights ? nlohmann::json(*rights) : nlohmann::json()}});
    menu = std::make_shared<MZStatisticsViewController>();
    push(menu);
    return menu;
  }
  std::shared_ptr<MZVStatisticsCell> row(long r) {
    return std::dynamic_pointer_cast<MZVStatisticsCell>(menu->tableView->cellForRow({0, r}));
  }
  std::vector<std::string> figures() {
    std::vector<std::string> out;
    for (long r = 0; r < menu->tableView->numberOfRows(0); ++r) out.push_back(row(r)->num1LB->text());
    return out;
  }

  std::shared_ptr<MZStatisticsViewController> menu;
  std::vector<std::string> toastTexts;
};

}  // namespace

TEST(CountingLabelTest, CountsWithTheEaseOutCurveOnTheLoopClockAndEndsOnTheValue) {
  EXPECT_DOUBLE_EQ(platform::CountingLabel::easeOut(0), 0);
  EXPECT_DOUBLE_EQ(platform::CountingLabel::easeOut(0.5), 0.875);
  EXPECT_DOUBLE_EQ(platform::CountingLabel::easeOut(1), 1);
  auto label = std::make_shared<platform::CountingLabel>();
  label->setFormat([](double v) { return std::to_string(static_cast<int>(v)); });
  label->countFrom(0, 100, 1);
  EXPECT_EQ(label->text(), "0");
  EXPECT_TRUE(label->isCounting());
  mztest::ui::advance(0.5);
  EXPECT_DOUBLE_EQ(label->currentValue(), 87.5);
  EXPECT_NE(label->text(), "0") << "the steps show on the way";
  mztest::ui::advance(0.6);
  EXPECT_EQ(label->text(), "100");
  EXPECT_FALSE(label->isCounting());
}

TEST_F(StatisticsMenuTest, EveryShownRowCountsUpOnceWhateverTheRights) {
  struct Case {
    std::optional<std::int64_t> rights;
    std::vector<std::string> shown;
  };
  for (const auto& c : {Case{1, {"123.50", "7", "12", "3", "40"}}, Case{0, {"123.50", "7", "12", "3"}},
                        Case{std::nullopt, {"123.50", "7", "12", "3"}}}) {
    SCOPED_TRACE(c.rights.value_or(-1));
    http->on("POST", kCommon).json(common("123.5", 12)).once();
    open(c.rights);
    ASSERT_EQ(menu->tableView->numberOfRows(0), static_cast<long>(c.shown.size()));
    for (long r = 0; r < static_cast<long>(c.shown.size()); ++r) {
      EXPECT_TRUE(row(r)->num1LB->isCounting()) << "row " << r;
    }
    const std::string midway = row(0)->num1LB->text();  // the push's transition ran part of the count
    EXPECT_NE(midway, "123.50");
    // The decimal point and two digits make 3 characters: a text such as `98.70` is 5 long with
    // its point at index 2.
    EXPECT_EQ(midway.size() - midway.find('.'), 3u) << midway << ": two decimals on the way";
    mztest::ui::advance(1);
    EXPECT_EQ(figures(), c.shown);
    EXPECT_EQ(row(3)->title1LB->text(), "昨日新增客户 (人)");
    // Shown again, the rows do not count again.
    menu->tableView->reloadData();
    menu->tableView->layoutIfNeeded();
    EXPECT_FALSE(row(0)->num1LB->isCounting());
    // Leaves the stack as it was, so the next case pushes a new menu with its own rights and
    // reply.
    nav->popViewController(false);
    settle();
  }
}

TEST_F(StatisticsMenuTest, ZeroFiguresStayWithoutCountingAndARowOpensTheContainer) {
  http->on("POST", kCommon).json(common("0", 0)).once();
  open(1);
  EXPECT_FALSE(row(0)->num1LB->isCounting());
  // A zero income stays the plain `0`, without the two decimals that a counted one gets.
  EXPECT_EQ(row(0)->num1LB->text(), "0");
  EXPECT_FALSE(row(2)->num1LB->isCounting());
  EXPECT_TRUE(row(1)->num1LB->isCounting());
  const auto colours = MZVStatisticsCell::getTheColorArray();
  EXPECT_EQ(row(1)->num1LB->textColor(), colours[1].endColor);
  EXPECT_TRUE(row(1)->leftLB->isHidden());
  EXPECT_FALSE(row(1)->rightLB->isHidden());

  // The interaction chart asks for its week.
  http->on("POST", "/gw/oauthentry/mzv.dashboard.interact/1.0.0/detail").json({{"response", json::object()}}).once();
  // Row 4 exists just because the menu was opened with rights 1.
  EXPECT_TRUE(mztest::ui::selectRow(*menu->tableView, {0, 4}));
  settle();
  EXPECT_EQ(top()->title(), "互动统计");
  EXPECT_EQ(menu->selectedCategory, "互动统计");
}

TEST_F(StatisticsMenuTest, EachRowsColourStripEndsWithItsRow) {
  http->on("POST", kCommon).json(common("123.5", 12)).once();
  open(1);
  mztest::ui::advance(1);
  const auto colours = MZVStatisticsCell::getTheColorArray();
  auto picture = menu->view()->renderImage(1);
  ASSERT_TRUE(picture);
  // Converts a point of a row to the menu's coordinates. The picture is rendered at scale 1, so
  // one point is one pixel and the result indexes it directly.
  const auto at = [&](long r, double x, double y) {
    const auto p = row(r)->convertPoint({x, y}, menu->view().get());
    return picture->pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  // Row 0 draws its strip on the left, row 1 on the right: the left edge of row 1 is its own ground.
  EXPECT_EQ(at(0, 5, 40).red8(), colours[0].startColor.red8()) << "row 0's strip";
  EXPECT_EQ(at(1, 5, 20), platform::Color::rgb255(249, 249, 249)) << "row 0's strip stops at its row's foot";
  EXPECT_EQ(at(2, row(2)->frame().width() - 5, 20), platform::Color::whiteColor()) << "and row 1's at its own";
}

TEST_F(StatisticsMenuTest, FailuresToastAndLeaveNoRows) {
  http->on("POST", kCommon).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  open(1);
  EXPECT_EQ(menu->tableView->numberOfRows(0), 0);
  // A reply without the other figures doesn't map. The first error passes the server's own message
  // on; this one has none, so a general text is shown.
  http->on("POST", kCommon).json({{"response", {{"seven_income", "1"}}}}).once();
  // This pushes a second menu, so `menu` now means the new one, while `toastTexts` keeps the
  // messages of both.
  open(1);
  EXPECT_EQ(toastTexts, (std::vector<std::string>{"稍后再试", "服务器请求错误"}));
  EXPECT_EQ(menu->tableView->numberOfRows(0), 0);

  // Two dashboards are equal when their JSON texts are.
  auto a = MZDashboardService::dashboardFromReply(common("1", 2));
  auto b = MZDashboardService::dashboardFromReply(common("1", 2));
  auto c = MZDashboardService::dashboardFromReply(common("1", 3));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(*a, *b);
  EXPECT_FALSE(*a == *c);
}
