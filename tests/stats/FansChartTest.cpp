/*
 * Tests the customers chart inside its statistics container, from the replies it gets to the rows,
 * labels and links it shows. Three requests feed it: the WeChat settings choose between the full
 * and the phone-only layout, the fans info gives the totals, and the fans detail gives the
 * dashboard figures. Replies are queued before open(), which pushes a new container each time. The
 * detail is answered once and then served from the store within a test, while the settings and
 * totals are asked for again at each opening.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "shop/MZShopService.h"
#include "stats/MZFansChartController.h"
#include "stats/MZStatisticService.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "web/MZWebViewController.h"

namespace {

using nlohmann::json;
const std::string kDetail = "/gw/oauthentry/" + std::string(MZStatisticService::kFansDetail.path);
const std::string kInfo = "/gw/oauthentry/" + std::string(MZStatisticService::kFansInfo.path);
const std::string kSettings = "/gw/oauthentry/" + std::string(MZWXSettingService::kGet.path);

// Builds n days from 1 March 2016; the day is a single appended digit, so n may be at most 9. The
// fixed sums fit n = 7: fresh 10 to 16 adds up to 91, gone 0 to 6 to 21, and add is 7 x 10 = 70,
// which is also 91 - 21.
json fansReply(int n) {
  json points = json::array();
  for (int i = 0; i < n; ++i) {
    points.push_back({{"date", "2016030" + std::to_string(i + 1)}, {"fresh", std::to_string(10 + i)},
                      {"gone", std::to_string(i)}, {"add", std::to_string(10)}});
  }
  // `point_list` is sent as JSON text inside the JSON, hence the dump().
  return {{"response", {{"fresh_fans", "91"}, {"gone_fans", "21"}, {"add_fans", "70"}, {"total_fans", "900"},
                        {"point_list", points.dump()}}}};
}

// Only the WeChat and phone totals vary; the other counts are fixed filler, which these tests do
// not check.
json totals(int wx, int phone) {
  return {{"response", {{"male_fans", 1}, {"female_fans", 2}, {"order_fans", 3}, {"not_order_fans", 4}, {"unknown_fans", 5},
                        {"weixin_fans", wx}, {"mobile_fans", phone}}}};
}

json settings(bool bound, bool service, bool publisher) {
  return {{"response", {{"is_bind_weixin", bound}, {"is_weixin_service", service}, {"is_weixin_unauthorized_service", false},
                        {"is_weixin_publisher", publisher}, {"is_weixin_unauthorized_publisher", false}}}};
}

class FansChartTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    MZStatisticsScreens::registerScreens();
    MZWebViewController::registerScreens();
    showNavigationStack();
  }
  void TearDown() override {
    // Puts back the shared screen's size, which the low-screen test changes.
    platform::Screen::main().setSize(screenSize);
    AccountTest::TearDown();
  }
  std::shared_ptr<MZFansChartController> open() {
    container = std::static_pointer_cast<MZStatisticsChartController>(MZStatisticsChartController::makeWithCategory("客户统计"));
    push(container);
    auto screen = std::dynamic_pointer_cast<MZFansChartController>(container->chartController);
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value. On
    // a mismatch the caller gets a null pointer.
    EXPECT_TRUE(screen);
    return screen;
  }
  // -1 stands for "no height given", so that it cannot be mistaken for the 0 of a collapsed row.
  double rowHeight(MZFansChartController& s, long section, long row) {
    return s.heightForRow(*s.tableView, {section, row}).value_or(-1);
  }

  platform::Size screenSize = platform::Screen::main().bounds().size;
  std::shared_ptr<MZStatisticsChartController> container;
  std::vector<std::string> toastTexts;
};

}  // namespace

TEST_F(FansChartTest, TheWeChatSettingsChooseTheLayout) {
  struct Case {
    bool bound, service, publisher, phoneOnly;
  };
  bool first = true;
  // The full layout needs a bound account that is a service or a publisher account. Bound alone is
  // not enough (second case), nor is a publisher that is not bound (third case).
  for (const auto& c : {Case{true, true, false, false}, Case{true, false, false, true}, Case{false, false, true, true},
                        Case{true, false, true, false}}) {
    SCOPED_TRACE(std::to_string(c.bound) + std::to_string(c.service) + std::to_string(c.publisher));
    http->on("POST", kSettings).json(settings(c.bound, c.service, c.publisher)).once();
    http->on("POST", kInfo).json(totals(120, 45)).once();
    if (first) http->on("POST", kDetail).json(fansReply(7)).once();  // then stored
    first = false;
    auto screen = open();
    EXPECT_EQ(screen->bOnlyWebImModel, c.phoneOnly);
    // Both rows exist in either layout; the one that does not apply is collapsed to height 0
    // instead of being removed, so row indexes stay the same.
    EXPECT_EQ(rowHeight(*screen, 0, 0), c.phoneOnly ? 0 : 70);
    EXPECT_EQ(rowHeight(*screen, 0, 1), c.phoneOnly ? 70 : 0);
    EXPECT_EQ(screen->tableView->numberOfRows(1), c.phoneOnly ? 0 : 1) << "the basic-information row";
    // The overlay covers the chart in the phone-only layout and is hidden in the full one.
    EXPECT_EQ(screen->bingWXView->isHidden(), !c.phoneOnly);
    // The totals are filled in whichever layout is chosen, including the labels in the collapsed
    // row.
    EXPECT_EQ(screen->totalPhoneFansLabel->text(), "45");
    EXPECT_EQ(screen->totalPhoneNumLabel->text(), "45");
    EXPECT_EQ(screen->totalWXFansLabel->text(), "120");
    EXPECT_EQ(screen->series[0].countLabel->text(), "91");
    // The legend reacts only in the full layout.
    EXPECT_EQ(mztest::ui::tapView(*screen->series[0].entry), !c.phoneOnly);
    // A line starts out shown and a tap on its legend entry hides it. In the phone-only layout the
    // tap does nothing, so the line stays.
    EXPECT_EQ(screen->series[0].data.showInChart, c.phoneOnly);
    EXPECT_EQ(screen->wxFansView->gestureRecognizers().empty(), c.phoneOnly);
    nav->popViewController(false);
    settle();
    // Starts the next case with an empty request log.
    http->forgetRequests();
  }
}

TEST_F(FansChartTest, FailingSettingsKeepThePhoneLayoutWithoutTheOverlay) {
  http->on("POST", kSettings).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  http->on("POST", kInfo).json(totals(1, 2)).once();
  http->on("POST", kDetail).json(fansReply(7)).once();
  auto screen = open();
  EXPECT_EQ(toastTexts, std::vector<std::string>{"稍后再试"});
  EXPECT_TRUE(screen->bOnlyWebImModel);
  EXPECT_TRUE(screen->bingWXView->isHidden());
  // This differs from a phone-only layout that the settings really asked for: there the overlay
  // shows and the legend ignores taps.
  EXPECT_TRUE(mztest::ui::tapView(*screen->series[0].entry)) << "the taps stay";

  // A reply without a `response` object is a failure with the default text.
  http->on("POST", kSettings).json({{"response", "none"}}).once();
  http->on("POST", kInfo).json(totals(1, 2)).once();
  open();
  // The toast of the first opening is still in the list, so only the last one is compared.
  EXPECT_EQ(toastTexts.back(), "获取微信设置失败");
}

TEST_F(FansChartTest, TheTotalsComeFromTheStoreThenAlwaysFromTheServer) {
  // Not limited to one use, because it answers both openings below.
  http->on("POST", kSettings).json(settings(true, true, false));
  http->on("POST", kInfo).json(totals(120, 45)).once();
  http->on("POST", kDetail).json(fansReply(7)).once();
  open();
  nav->popViewController(false);
  settle();

  // Stored totals show first; the failing server call then turns them into dots and tells why.
  http->on("POST", kInfo).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).hold().once();
  auto screen = open();
  EXPECT_EQ(screen->totalWXFansLabel->text(), "120") << "the stored totals";
  // Until this point the reply is held back, which leaves time to see the stored totals on screen.
  http->releaseHeld();
  settle();
  EXPECT_EQ(screen->totalWXFansLabel->text(), "...");
  EXPECT_EQ(screen->totalPhoneNumLabel->text(), "...");
  // The failure drops the model as well as the texts, so the stored totals do not linger behind
  // the dots.
  EXPECT_FALSE(screen->fanInfoModel);
  EXPECT_EQ(toastTexts, std::vector<std::string>{"稍后再试"});
}

TEST_F(FansChartTest, AFailedDashboardIsTheEmptyStateAndLinksOpenTheirPages) {
  http->on("POST", kSettings).json(settings(true, true, false)).once();
  http->on("POST", kInfo).json(totals(120, 45)).once();
  http->on("POST", kDetail).reply(200, "application/json", "{\"response\": 3}").once();
  // `response` is the number 3 here, not an object, so the reply counts as a failure and the
  // default text is shown.
  auto screen = open();
  EXPECT_EQ(toastTexts, std::vector<std::string>{"获取数据失败"});
  EXPECT_EQ(screen->series[2].countLabel->text(), "...");
  EXPECT_FALSE(screen->fanModel);

  http->on("GET", "/v2/mzvapp/dashboard/fanslist").reply(200, "text/html; charset=utf-8", "<title>微信粉丝</title>").once();
  EXPECT_TRUE(mztest::ui::tapView(*screen->wxFansView));
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top()));
  nav->popViewController(false);
  settle();
  // rfind with position 0 can match only at the start, so a result of 0 means the address begins
  // with this prefix.
  EXPECT_EQ(MZFansChartController::helpPageURL().rfind("http://", 0), 0u);
  EXPECT_NE(MZFansChartController::helpPageURL().find("/v2/showcase/feature?alias=pg13code"), std::string::npos);
}

TEST_F(FansChartTest, OnALowScreenTheFooterIs44HighWithTheHelpButtonAtItsTop) {
  // Must come before open(), so that the footer is laid out for the low screen.
  platform::Screen::main().setSize({320, 480});
  http->on("POST", kSettings).json(settings(true, true, false)).once();
  http->on("POST", kInfo).json(totals(120, 45)).once();
  http->on("POST", kDetail).json(fansReply(7)).once();
  auto screen = open();
  ASSERT_TRUE(screen->tableView->tableFooterView());
  EXPECT_DOUBLE_EQ(screen->tableView->tableFooterView()->frame().height(), 44);
  // 110 + 100 + 110 = 320 centres the button; its 39 points from the top leave 5 free in the
  // footer of 44.
  EXPECT_EQ(screen->helpButton->frame(), platform::Rect(110, 0, 100, 39));
  EXPECT_EQ(screen->helpButton->currentTitle(), MZFansChartController::kHelpTitle);
}
