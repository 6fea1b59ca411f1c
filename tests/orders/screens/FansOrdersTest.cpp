#include <gtest/gtest.h>

#include <set>

#include "orders/CoreDataManagerOrder.h"
#include "orders/MZOrderCommentViewController.h"
#include "orders/screens/MZFansOrderViewController.h"
#include "orders/screens/MZTradeCells.h"
#include "ui/MZProgressHUD.h"
#include "ui/UIScrollView+TrelInfiniteScrolling.h"
#include "tests/orders/screens/TradeScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::gateway;

constexpr const char* kTrades = "mzv.trades.sold/1.0.0/get";

// A trade of the buyer the screen lists (fans 0 of type 0, buyer 88), as the platform returns them.
json tradeNumbered(int n) {
  auto trade = orderstest::tradeWith("T" + std::to_string(n), json::array());
  trade["fans_info"] = {{"fans_id", "0"}, {"fans_nickname", "小王"}, {"fans_type", 0}, {"buyer_id", "88"}};
  return trade;
}

// Trades first .. first + count - 1.
json page(int first, int count, bool hasNext) {
  json trades = json::array();
  for (int i = 0; i < count; ++i) trades.push_back(tradeNumbered(first + i));
  return {{"response", {{"has_next", hasNext}, {"trades", trades}}}};
}

class FansOrdersTest : public orderstest::TradeScreenTest {
 protected:
  void open(const std::string& registerType = "pelora") {
    screen = MZFansOrderViewController::initWithFansType(0, 0, 88, "小王", registerType);
    nav->pushViewController(screen, true);
    settle();
  }
  void loadMore() {
    triggerInfiniteScrollingForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom);
    settle();
  }
  // Leaves for a pushed screen and comes back.
  void comeBack() {
    nav->pushViewController(std::make_shared<platform::ViewController>(), false);
    settle();
    nav->popViewController(false);
    settle();
  }
  std::vector<std::string> tids() const {
    std::vector<std::string> out;
    for (const auto& t : screen->orderlistArray) out.push_back(t->tid);
    return out;
  }
  bool moreEnabled() const {
    return infiniteScrollingViewForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom)->enabled();
  }
  std::shared_ptr<MZFansOrderViewController> screen;
};

TEST_F(FansOrdersTest, TitleAndPagesWhileTheServerHasMore) {
  http->on("POST", gateway(kTrades)).once().json(page(1, 8, true));
  http->on("POST", gateway(kTrades)).once().json(page(9, 3, false));
  open("fenxiao");
  EXPECT_EQ(screen->title(), "小王的分销采购订单");
  EXPECT_EQ(screen->orderlistArray.size(), 8u);
  loadMore();
  EXPECT_EQ(screen->orderlistArray.size(), 11u);
  EXPECT_FALSE(infiniteScrollingViewForPosition(*screen->tableView, TrelInfiniteScrollingPositionBottom)->enabled());
  const auto asked = sent(kTrades);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].at("page_no"), "2");
  EXPECT_EQ(asked[1].at("buyer_id"), "88");
}

// Coming back refreshes whole pages and load more continues after them, adding nothing twice.
TEST_F(FansOrdersTest, ComingBackRefreshesWholePagesAndContinuesAfterThem) {
  struct Case {
    const char* name;
    std::vector<json> pages;  // as shown before leaving
    std::string refreshSize;
    json refreshed;
    std::string nextPage;
    json next;
    std::size_t listed;
  };
  const std::vector<Case> cases = {
      {"five shown", {page(1, 5, true)}, "8", page(1, 8, true), "2", page(9, 8, false), 16},
      {"twenty shown", {page(1, 8, true), page(9, 8, true), page(17, 4, true)}, "24", page(1, 24, true), "4",
       page(22, 8, false), 29},  // T22 to T24 came again: not repeated
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp scripted;
    for (const auto& p : c.pages) scripted->on("POST", gateway(kTrades)).once().json(p);
    scripted->on("POST", gateway(kTrades)).once().json(c.refreshed);
    scripted->on("POST", gateway(kTrades)).once().json(c.next);
    open();
    for (std::size_t i = 1; i < c.pages.size(); ++i) loadMore();
    comeBack();
    loadMore();
    std::vector<std::map<std::string, std::string>> asked;
    for (const auto& r : scripted->requests()) asked.push_back(r.parameters());
    ASSERT_EQ(asked.size(), c.pages.size() + 2);
    EXPECT_EQ(asked[c.pages.size()].at("page_size"), c.refreshSize);
    EXPECT_EQ(asked[c.pages.size()].at("page_no"), "1");
    EXPECT_EQ(asked.back().at("page_no"), c.nextPage);
    const auto shown = tids();
    EXPECT_EQ(shown.size(), c.listed);
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), shown.size());
    nav->popToRootViewController(false);
    settle();
  }
}

// The buyer's stored first page ends the waiting as an answer does: no HUD, load more on.
TEST_F(FansOrdersTest, TheStoredFirstPageEndsTheHUDAndOffersMore) {
  http->on("POST", gateway(kTrades)).once().json(page(1, 3, false));
  open();
  nav->popToRootViewController(false);
  settle();

  http->on("POST", gateway(kTrades)).once().json(page(7, 2, false)).hold();
  open();
  const auto stored = tids();
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()), (std::set<std::string>{"T1", "T2", "T3"}));
  EXPECT_FALSE(MZProgressHUD::shared()->isVisible());
  EXPECT_TRUE(moreEnabled());
  http->releaseHeld();
  settle();
  EXPECT_EQ(tids(), (std::vector<std::string>{"T7", "T8"}));
  EXPECT_FALSE(moreEnabled());
}

// Coming back asks the server alone, also for a list of one page: a stored page read then would
// put other rows over the ones shown until the answer comes.
TEST_F(FansOrdersTest, ComingBackReadsNoStoredPage) {
  http->on("POST", gateway(kTrades)).once().json(page(1, 5, false));
  open();
  CoreDataManagerOrder::saveOrderArray({platform::fromJson<MZOrderModel>(tradeNumbered(90)).value()},
                                       MZOrderCacheCondition::forBuyer(0, 0, 88));
  settle();
  http->on("POST", gateway(kTrades)).once().json(page(1, 6, false)).hold();
  comeBack();
  EXPECT_EQ(tids(), (std::vector<std::string>{"T1", "T2", "T3", "T4", "T5"}));
  http->releaseHeld();
  settle();
  EXPECT_EQ(tids().size(), 6u);
  EXPECT_EQ(sent(kTrades).back().at("page_size"), "8");
}

// A page with a trade that does not map is an error: the rows and the paging stay.
TEST_F(FansOrdersTest, AMalformedPageKeepsTheRowsAndSaysSo) {
  auto broken = page(9, 2, true);
  broken["response"]["trades"][1].erase("tid");
  http->on("POST", gateway(kTrades)).once().json(page(1, 8, true));
  http->on("POST", gateway(kTrades)).once().json(broken);
  http->on("POST", gateway(kTrades)).once().json(page(9, 2, false));
  open();
  toasts();
  loadMore();
  EXPECT_EQ(screen->orderlistArray.size(), 8u);
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  EXPECT_FALSE(ui::findByText(screen->tableView, "没有任何订单哦～"));
  loadMore();  // the same page again
  EXPECT_EQ(sent(kTrades).back().at("page_no"), "2");
  EXPECT_EQ(screen->orderlistArray.size(), 10u);
}

// The memo screen writes into the listed trade: the row shows the memo mark on return, while the
// pages are still asked again.
TEST_F(FansOrdersTest, AMemoSavedFromARowShowsInItAtOnce) {
  auto first = page(1, 1, false);
  first["response"]["trades"][0] = orderstest::tradeJson(0);
  first["response"]["trades"][0]["trade_memo"] = "";
  http->on("POST", gateway(kTrades)).once().json(first);
  open();
  auto memoMark = [this] {
    screen->tableView->scrollToRow({0, 0}, platform::TableScrollPosition::None, false);
    auto head = std::dynamic_pointer_cast<MZTradeUserCell>(screen->tableView->cellForRow({0, 0}));
    return head && !head->commentIV->isHidden();
  };
  EXPECT_FALSE(memoMark());
  http->on("POST", gateway("mzv.trade.memo/1.0.0/update")).json({{"response", {{"is_success", true}}}});
  http->on("POST", gateway(kTrades)).once().json(first).hold();
  auto memo = tapMemoButton(*screen->tableView, {0, 4});
  ASSERT_TRUE(memo);
  ASSERT_TRUE(ui::type(*memo->textView, "周五发货"));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  ui::advance(1);
  settle();
  ASSERT_FALSE(presenting());
  EXPECT_TRUE(memoMark());
  http->releaseHeld();
  settle();
}

TEST_F(FansOrdersTest, ABuyerWithoutTradesSeesThePlaceholder) {
  http->on("POST", gateway(kTrades)).json(page(1, 0, false));
  open();
  EXPECT_EQ(screen->title(), "小王的订单");
  EXPECT_TRUE(ui::findByText(screen->tableView, "没有任何订单哦～"));
}

}  // namespace
