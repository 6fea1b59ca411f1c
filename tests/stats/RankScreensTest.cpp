/*
 * Drives the goods, page, region and daily ranking screens with stubbed HTTP replies and checks
 * their tables, headers and bars. A test queues its replies, opens a screen by its registry
 * identifier, which starts the first load, then taps and settles until the answers are applied.
 * Replies queued for one address are used up in order, so the order of the `on` calls must match
 * that of the requests. Replies the service has stored outlive a popped screen, which the tests
 * use to tell stored data from new requests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ui/ScreenRegistry.h"
#include "service/MZServiceEnvironment.h"
#include "stats/MZHelperWebController.h"
#include "stats/MZRankControllers.h"
#include "stats/MZStatisticsScreens.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/NavigationStack.h"
#include "ui/MZProgressHUD.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

using nlohmann::json;
const std::string kGoods = "/gw/oauthentry/" + std::string(MZRankService::kGoods.path);
const std::string kPage = "/gw/oauthentry/" + std::string(MZRankService::kPage.path);
const std::string kRegion = "/gw/oauthentry/" + std::string(MZRankService::kRegion.path);
const std::string kDaily = "/gw/oauthentry/" + std::string(MZRankService::kDaily.path);

// The rankings travel as JSON text inside the JSON reply, so each list is dumped to a string
// before it goes in.
json goodsReply(const json& expose, const json& view, const json& buy) {
  return {{"response",
           {{"type_list", {{"expose_sort", expose.dump()}, {"view_sort", view.dump()}, {"buy_sort", buy.dump()}}}}}};
}
// Without `k2` the key is left out altogether rather than set to null, which gives the one-figure
// rows of the sales list. The name ends the detail link, so 壶 links to /goods/壶.
json good(const std::string& name, const char* k1, json v1, const char* k2 = nullptr, json v2 = nullptr) {
  json row = {{"goods_name", name}, {"detail_url", "https://shop.test/goods/" + name}, {k1, v1}};
  if (k2) row[k2] = v2;
  return row;
}

// `count` days from "2016-03-01" (day i with pv 10 + i and uv 3), the busiest day given its own figures.
json days(int count, int from = 1) {
  json list = json::array();
  for (int i = 0; i < count; ++i) {
    // The day number is not padded, so the sixth day reads "2016-03-6". Views go in as text and
    // visitors as a number, so the screen has to read both kinds.
    list.push_back({{"date_time", "2016-03-" + std::to_string(from + i)},
                    {"total_pv", std::to_string(10 + i)},
                    {"total_uv", 3},
                    {"detail_url", MZURLHelper::mobileWebBase() + "/v2/dashboard/day?d=" + std::to_string(from + i)}});
  }
  return {{"response", {{"daily_flow", list}}}};
}

class RankScreensTest : public accounttest::AccountTest, public mztest::ui::NavigationStack {
 protected:
  // AccountTest::SetUp runs before signIn, and the registrations before any open(), which looks
  // its screen up in the registry.
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    MZServiceEnvironment::setToast([this](const std::string& text) { toastTexts.push_back(text); });
    MZStatisticsScreens::registerScreens();
    MZWebViewController::registerScreens();
    showNavigationStack();
  }
  // The checks are EXPECT because gtest's ASSERT cannot be used in a function that returns a
  // value. The tests read rows right after this call, so push() has to bring the first load to its
  // end.
  template <class Screen>
  std::shared_ptr<Screen> open(const char* identifier) {
    auto made = platform::ScreenRegistry::shared().instantiate("Rank", identifier);
    EXPECT_TRUE(made);
    auto screen = std::dynamic_pointer_cast<Screen>(*made);
    EXPECT_TRUE(screen);
    push(screen);
    return screen;
  }
  // The empty indicator is shared, so its existence proves nothing; what counts is that it hangs
  // in this screen's view.
  static bool placeholderIn(platform::ViewController& screen) {
    auto empty = MZViewControllerLoader::sharedInstance().emptyIndicator();
    return empty && empty->superview() == screen.view();
  }
  static std::vector<std::string> names(const std::vector<json>& rows, const char* key) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(MZRankValue::text(r, key));
    return out;
  }
  // Gives null for a missing cell or one of another class, so callers assert the result before
  // using it.
  std::shared_ptr<MZRankCell> cell(platform::TableView& table, long row) {
    return std::dynamic_pointer_cast<MZRankCell>(table.cellForRow({0, row}));
  }
  std::vector<std::string> toastTexts;
};

// Figures come as texts and as numbers, so the sort must go by value. By exposure the order is 壶
// 20.5, 杯 5, 碗 0, while the most clicks, 9, belong to 杯 in second place. By sales 杯 leads with 7
// to 2.
const json kWeekGoods = goodsReply(json::array({good("杯", "expose_pv", "5", "reach_pv", 9), good("壶", "expose_pv", 20.5, "reach_pv", "2"),
                                                good("碗", "expose_pv", 0, "reach_pv", 0)}),
                                   json::array({good("杯", "pv", 1, "uv", 1)}),
                                   json::array({good("碗", "goods_inbuy_pv", 2), good("杯", "goods_inbuy_pv", "7")}));

}  // namespace

// One reply carries all three measures, so it is queued once and the segments switch between data
// already loaded: 0 is exposure, 1 views, 2 sales.
TEST_F(RankScreensTest, TheGoodsRankingSortsEachMeasureAndSwitchesRowsAndHeader) {
  http->on("POST", kGoods).json(kWeekGoods).once();
  auto screen = open<MZRankViewController>("rank");
  EXPECT_EQ(screen->title(), "商品统计");
  EXPECT_EQ(names(screen->rows(), "goods_name"), (std::vector<std::string>{"壶", "杯", "碗"}));
  EXPECT_DOUBLE_EQ(screen->maxRank1, 20.5);
  EXPECT_DOUBLE_EQ(screen->maxRank2, 9) << "the largest clicks wherever they stand";
  EXPECT_FALSE(placeholderIn(*screen));
  ASSERT_EQ(screen->tableView->numberOfRows(0), 3);
  auto first = std::dynamic_pointer_cast<MZDoubleRankCell>(cell(*screen->tableView, 0));
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->radio, 1);
  EXPECT_EQ(first->indexLb->text(), "1");
  EXPECT_EQ(screen->tableView->rectForRow({0, 0}).height(), 114);

  EXPECT_TRUE(screen->kindSegment->tapSegment(2));
  settle();
  // A single measure needs no legends, so the header is 36 high here and 91 with two measures.
  EXPECT_EQ(screen->headView->frame().height(), 36);
  // The legends of two measures go with the band they lay in.
  EXPECT_TRUE(screen->headerLB1->isHidden());
  EXPECT_TRUE(screen->headerLB2->isHidden());
  // The list is back at its top below the bar, not under it.
  EXPECT_EQ(screen->tableView->contentOffset().y, -screen->tableView->contentInset().top);
  EXPECT_EQ(names(screen->rows(), "goods_name"), (std::vector<std::string>{"杯", "碗"}));
  auto sale = cell(*screen->tableView, 0);
  ASSERT_TRUE(sale);
  EXPECT_FALSE(std::dynamic_pointer_cast<MZDoubleRankCell>(sale)) << "sales rows have one bar";
  EXPECT_EQ(sale->ranklb->text(), "7");
  EXPECT_EQ(screen->tableView->rectForRow({0, 0}).height(), 74);

  EXPECT_TRUE(screen->kindSegment->tapSegment(1));
  settle();
  EXPECT_EQ(screen->headView->frame().height(), 91);
  EXPECT_EQ(screen->headerLB1->text(), "商品浏览PV");
  EXPECT_EQ(screen->headerLB2->text(), "商品浏览UV");
  EXPECT_FALSE(screen->headerLB1->isHidden());
  EXPECT_TRUE(screen->kindSegment->tapSegment(0));
  // Read without settling, because the legends change within the tap itself.
  EXPECT_EQ(screen->headerLB1->text(), "商品曝光次数");

  // A goods name opens its page as it came.
  http->on("GET", "/goods/壶").reply(200, "text/html; charset=utf-8", "<title>壶</title>");
  // Lets the switch back to exposure finish, so that row 0 is 壶 and its link meets the reply
  // queued above.
  settle();
  auto row = cell(*screen->tableView, 0);
  ASSERT_TRUE(row && row->tapBlock);
  row->nametap();
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<MZWebViewController>(top()));
}

// The replies are the week, the month, which is held back, and the quarter. The month can thus be
// released after the quarter has been drawn.
TEST_F(RankScreensTest, TheGoodsRankingDropsAnEarlierPeriodsAnswerAndReopensFromTheStore) {
  http->on("POST", kGoods).json(kWeekGoods).once();
  http->on("POST", kGoods).json(goodsReply(json::array({good("月", "expose_pv", 1)}), json::array(), json::array())).hold().once();
  http->on("POST", kGoods).json(goodsReply(json::array({good("季", "expose_pv", 1)}), json::array(), json::array())).once();
  auto screen = open<MZRankViewController>("rank");
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyDayBtn));
  EXPECT_TRUE(screen->rows().empty()) << "a period change empties the list at once";
  EXPECT_TRUE(MZProgressHUD::shared()->isVisible());
  EXPECT_EQ(screen->thirtyDayBtn->currentTitleColor(), MZRankPeriodController::kChosen);
  EXPECT_EQ(screen->sevenDayBtn->currentTitleColor(), MZRankPeriodController::kOther);
  // The chosen period is the selected one, so that it is read as chosen and not by its colour alone.
  EXPECT_TRUE(screen->thirtyDayBtn->isSelected());
  EXPECT_FALSE(screen->sevenDayBtn->isSelected());
  // No finger reaches 90天 while the month loads (the HUD covers the screen); the month's answer is
  // made to outlive its period by sending the button's action as code, to show it is dropped.
  screen->nightyDayBtn->sendActions(platform::kTouchUpInside);
  settle();
  EXPECT_EQ(names(screen->rows(), "goods_name"), (std::vector<std::string>{"季"}));
  // If the screen applied whatever came last, 月 would replace 季 here.
  http->releaseHeld();
  settle();
  EXPECT_EQ(names(screen->rows(), "goods_name"), (std::vector<std::string>{"季"})) << "the month's answer is dropped";

  // The period in force again: nothing happens.
  const auto sent = http->requests().size();
  EXPECT_TRUE(mztest::ui::tap(*screen->nightyDayBtn));
  settle();
  EXPECT_EQ(http->requests().size(), sent);

  // Opened again within the hour: the stored week, no request and no indicator.
  nav->popViewController(false);
  settle();
  auto again = open<MZRankViewController>("rank");
  EXPECT_EQ(names(again->rows(), "goods_name"), (std::vector<std::string>{"壶", "杯", "碗"}));
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible());
  EXPECT_EQ(http->requests().size(), sent);
}

TEST_F(RankScreensTest, TheGoodsPlaceholderIsDecidedOnlyWhenAnAnswerIsApplied) {
  // Exposure empty, sales not.
  http->on("POST", kGoods).json(goodsReply(json::array(), json::array(), json::array({good("碗", "goods_inbuy_pv", 2)}))).once();
  // The screen opens on exposure, whose list is empty, so the placeholder appears although sales
  // have a row.
  auto screen = open<MZRankViewController>("rank");
  EXPECT_TRUE(placeholderIn(*screen));
  EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
  EXPECT_TRUE(screen->kindSegment->tapSegment(2));
  settle();
  EXPECT_EQ(screen->tableView->numberOfRows(0), 1);
  EXPECT_TRUE(placeholderIn(*screen)) << "switching the measure neither adds nor removes it";
  // Tapping the week in force removes it and loads nothing.
  EXPECT_TRUE(mztest::ui::tap(*screen->sevenDayBtn));
  settle();
  EXPECT_FALSE(placeholderIn(*screen));
  EXPECT_EQ(http->requests().size(), 1u);

  // A failure is the server's text as a toast; the list stays empty.
  http->on("POST", kGoods).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  http->on("POST", kGoods).fail(-1001, "timed out").once();
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyDayBtn));
  settle();
  EXPECT_TRUE(mztest::ui::tap(*screen->nightyDayBtn));
  settle();
  ASSERT_EQ(toastTexts.size(), 2u);
  EXPECT_EQ(toastTexts[0], "稍后再试");
  // A transport failure shows a fixed text, not the "timed out" of the error.
  EXPECT_EQ(toastTexts[1], "服务器请求错误");
  EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible());
}

// The list is itself the text under type_list here, not one of three texts. Its values sort to 40,
// 20 and 12.7, and the second reply, an empty list, is for the 30 days.
TEST_F(RankScreensTest, ThePageRankingLoadsOnEveryTapAndScalesItsBars) {
  http->on("POST", kPage)
      .json({{"response", {{"type_list", R"([{"name":"商品页","value":"20"},{"name":"主页","value":40},{"name":"其他","value":"12.7"}])"}}}})
      .once();
  http->on("POST", kPage).json({{"response", {{"type_list", "[]"}}}}).once();
  auto screen = open<MZRankBrowseController>("browseRank");
  EXPECT_EQ(screen->title(), "页面浏览排行");
  EXPECT_EQ(names(screen->dataArray, "name"), (std::vector<std::string>{"主页", "商品页", "其他"}));
  auto full = cell(*screen->tableView, 0);
  auto half = cell(*screen->tableView, 1);
  auto last = cell(*screen->tableView, 2);
  ASSERT_TRUE(full && half && last);
  EXPECT_DOUBLE_EQ(full->radio, 1);
  // 20 / 40: bars are scaled by the largest value.
  EXPECT_DOUBLE_EQ(half->radio, 0.5);
  // 12.7 is cut to 12, not rounded to 13.
  EXPECT_EQ(last->ranklb->text(), "PV:12");
  EXPECT_FALSE(last->tapBlock) << "pages open nothing";

  // The week again: from the store, no request.
  EXPECT_TRUE(mztest::ui::tap(*screen->sevenDayBtn));
  settle();
  EXPECT_EQ(screen->dataArray.size(), 3u);
  EXPECT_EQ(http->requests().size(), 1u);
  // An empty list shows the placeholder.
  EXPECT_TRUE(mztest::ui::tap(*screen->thirtyDayBtn));
  settle();
  EXPECT_TRUE(screen->dataArray.empty());
  EXPECT_TRUE(placeholderIn(*screen));
  ASSERT_TRUE(screen->navigationItem().rightBarButtonItem()) << "the help button";
}

TEST_F(RankScreensTest, TheRegionRankingScalesEachBarAgainstItsOwnMaximum) {
  http->on("POST", kRegion)
      .json({{"response", {{"region_list", R"([{"province":"江苏","pv":"30","uv":"25"},{"province":"浙江","pv":60,"uv":10}])"}}}})
      .once();
  // The reply itself decodes; only the text inside it is broken off.
  http->on("POST", kRegion).json({{"response", {{"region_list", "[{not json"}}}}).once();
  auto screen = open<MZRankRegionController>("regionRank");
  EXPECT_EQ(screen->title(), "访客地域");
  EXPECT_EQ(names(screen->regionArray, "province"), (std::vector<std::string>{"浙江", "江苏"}));
  auto first = std::dynamic_pointer_cast<MZDoubleRankCell>(cell(*screen->tableView, 0));
  auto second = std::dynamic_pointer_cast<MZDoubleRankCell>(cell(*screen->tableView, 1));
  ASSERT_TRUE(first && second);
  EXPECT_DOUBLE_EQ(first->radio, 1);
  // Views are measured against 60 and visitors against 25. 浙江 has 60 / 60 = 1 and 10 / 25 = 0.4,
  // 江苏 has 30 / 60 = 0.5 and 25 / 25 = 1, so the first row need not have the longest second bar.
  EXPECT_DOUBLE_EQ(first->radio2, 0.4);
  EXPECT_DOUBLE_EQ(second->radio, 0.5);
  EXPECT_DOUBLE_EQ(second->radio2, 1) << "the most visitors have the full second bar";
  EXPECT_TRUE(mztest::ui::tap(*screen->nightyDayBtn));
  settle();
  EXPECT_TRUE(screen->regionArray.empty());
  EXPECT_TRUE(placeholderIn(*screen)) << "a text that does not decode";
}

TEST_F(RankScreensTest, TheDailyListPagesToItsEndFromTheStoreThenTheServer) {
  // Views run from 10 to 29 with 3 visitors a day. Raising index 5 to 100 views and index 7 to 12
  // visitors puts the two maxima in different rows, neither of them the first.
  json busy = days(20);
  busy["response"]["daily_flow"][5]["total_pv"] = 100;
  busy["response"]["daily_flow"][7]["total_uv"] = "12";
  http->on("POST", kDaily).json(busy).once();
  http->on("POST", kDaily).json(days(20, 21)).once();
  auto screen = open<MZRankFlowController>("flowRank");
  EXPECT_EQ(screen->title(), "每日流量统计");
  EXPECT_EQ(screen->dataArray.size(), 20u);
  EXPECT_EQ(screen->loader()->page(), 1u);
  // Twenty days fill a page of 20, so another may follow.
  EXPECT_TRUE(screen->list()->offersMore());
  EXPECT_DOUBLE_EQ(screen->maxRank1, 100);
  EXPECT_DOUBLE_EQ(screen->maxRank2, 12);
  // Asks the screen itself, so the check does not depend on the table having laid out row 5. The
  // busiest day is still at index 5 because days keep the server's order.
  auto busiest = std::dynamic_pointer_cast<MZDoubleRankCell>(screen->cellForRow(*screen->tableView, {0, 5}));
  ASSERT_TRUE(busiest);
  EXPECT_DOUBLE_EQ(busiest->radio, 1);
  EXPECT_EQ(busiest->nameLb->text(), "2016-03-6");
  EXPECT_TRUE(busiest->indexLb->text().empty()) << "days carry no rank";

  auto more = infiniteScrollingViewForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
  ASSERT_TRUE(more);
  more->triggerRefresh();
  settle();
  EXPECT_EQ(screen->dataArray.size(), 40u);
  EXPECT_EQ(screen->loader()->page(), 2u);
  // A page with no days adds nothing, keeps the page and ends the list.
  http->on("POST", kDaily).json(days(0)).once();
  more->triggerRefresh();
  settle();
  EXPECT_EQ(screen->dataArray.size(), 40u);
  EXPECT_EQ(screen->loader()->page(), 2u);
  EXPECT_FALSE(screen->list()->offersMore());
  // In order, the requests for pages 1, 2 and 3; the page without days cost one too.
  auto sent = http->requests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].parameters()["page_no"], "2");
  EXPECT_EQ(sent[2].parameters()["page_size"], "20");

  // Opened again within the hour: page 1 and 2 come from the store, then page 3 is asked again.
  nav->popViewController(false);
  settle();
  auto again = open<MZRankFlowController>("flowRank");
  EXPECT_EQ(again->dataArray.size(), 20u);
  infiniteScrollingViewForPosition(*again->tableView, TrelInfiniteScrollingPositionBottom)->triggerRefresh();
  settle();
  EXPECT_EQ(again->dataArray.size(), 40u);
  // Still the three requests of the first screen, so both pages came from the store.
  EXPECT_EQ(http->requests().size(), 3u);
}

// Seven days are fewer than the 20 of a page, so the first answer is also the last.
TEST_F(RankScreensTest, AShortOrFailedDailyPageEndsOrKeepsTheList) {
  http->on("POST", kDaily).json(days(7)).once();
  auto screen = open<MZRankFlowController>("flowRank");
  EXPECT_EQ(screen->tableView->numberOfRows(0), 7);
  EXPECT_FALSE(screen->list()->offersMore());

  // The show-more link: the day's page with the chart help, the token as a query item.
  const std::string link = MZURLHelper::mobileWebBase() + "/v2/dashboard/day?d=1";
  http->on("GET", "/v2/dashboard/day").reply(200, "text/html; charset=utf-8", "<title>3月1日</title>");
  auto row = cell(*screen->tableView, 0);
  ASSERT_TRUE(row);
  row->showMore();
  settle();
  auto page = std::dynamic_pointer_cast<MZHelperWebController>(top());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->helpUrl, MZURLHelper::chartHelpURL());
  ASSERT_FALSE(http->requests().empty());
  // The link already carries d=1, so the token has to join that query without displacing it.
  EXPECT_EQ(http->requests().back().query["access_token"], "tok");
  EXPECT_EQ(http->requests().back().query["d"], "1");
  nav->popViewController(false);
  settle();

  // After the hour a failed page 2 keeps the rows, the page and the control.
  mztest::TestEnvironment::advance(std::chrono::hours(1));
  http->on("POST", kDaily).json(days(20)).once();
  nav->popViewController(false);
  settle();
  auto full = open<MZRankFlowController>("flowRank");
  EXPECT_TRUE(full->list()->offersMore());
  http->on("POST", kDaily).json({{"error_response", {{"code", 50000}, {"msg", "稍后再试"}}}}).once();
  infiniteScrollingViewForPosition(*full->tableView, TrelInfiniteScrollingPositionBottom)->triggerRefresh();
  settle();
  EXPECT_EQ(toastTexts, (std::vector<std::string>{"稍后再试"}));
  EXPECT_EQ(full->dataArray.size(), 20u);
  EXPECT_EQ(full->loader()->page(), 1u);
  EXPECT_TRUE(full->list()->offersMore());
  // An empty first page: an empty list, no placeholder.
  mztest::TestEnvironment::advance(std::chrono::hours(1));
  http->on("POST", kDaily).json(days(0)).once();
  nav->popViewController(false);
  settle();
  auto empty = open<MZRankFlowController>("flowRank");
  EXPECT_EQ(empty->tableView->numberOfRows(0), 0);
  // An empty page or region ranking shows the placeholder; the daily list does not.
  EXPECT_FALSE(placeholderIn(*empty));
  EXPECT_FALSE(empty->list()->offersMore());
}
