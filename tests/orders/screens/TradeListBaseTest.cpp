/*
 * Checks the trade list's base screen with trades put straight into orderlistArray, so the list
 * itself requests nothing. Most tests set that array, call reloadTableview to turn it into table
 * sections, and then read the view model, tap rows or look for the placeholder. The totals texts
 * come from static functions and are tested on a bare model. The fixture pushes the list onto nav
 * before each test, because opening a trade needs a navigation stack.
 */
#include <gtest/gtest.h>

#include "orders/MZOrderCommentViewController.h"
#include "orders/screens/MZOrderBaseViewController.h"
#include "orders/screens/MZOrderDetailWebController.h"
#include "orders/screens/MZTradeCells.h"
#include "platform/ui/TextRun.h"
#include "ui/MZViewControllerLoader.h"
#include "tests/orders/screens/TradeScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::item;

// Counts refreshes in place of the real action, so a pull can be checked without a scripted reply.
class TradeList : public MZOrderBaseViewController {
 public:
  int refreshes = 0;
  void refreshAction() override { ++refreshes; }
};

// Refund count and freight are set on the JSON, so they go through the same mapping as the rest of
// the trade.
MZOrderModel tradeOf(const json& items, int feedback = 0, const std::string& postFee = "0.00") {
  auto t = orderstest::tradeWith("E1", items);
  t["feedback_num"] = feedback;
  t["post_fee"] = postFee;
  return platform::fromJson<MZOrderModel>(t).value();
}

class TradeListBaseTest : public orderstest::TradeScreenTest {
 protected:
  void SetUp() override {
    TradeScreenTest::SetUp();
    list = std::make_shared<TradeList>();
    nav->pushViewController(list, false);
    settle();
  }
  std::shared_ptr<TradeList> list;
};

TEST_F(TradeListBaseTest, EachTradeIsOneSectionOfHeadGoodsTotalsAndButtons) {
  // Head, totals and buttons make 3 rows even without goods; goods add at most 2, so five goods
  // give 3 + 2 = 5.
  const std::vector<std::pair<json, std::size_t>> cases = {
      {json::array(), 3},
      {json::array({item(1, 1)}), 4},
      {json::array({item(1, 1), item(2, 2), item(3, 3), item(4, 4), item(5, 5)}), 5},  // two goods rows at most
  };
  for (const auto& [items, rows] : cases) {
    list->orderlistArray = {std::make_shared<MZOrderModel>(tradeOf(items))};
    list->reloadTableview();
    ASSERT_EQ(list->tableViewModel->sectionModelArray.size(), 1u);
    EXPECT_EQ(list->tableViewModel->sectionModelArray[0]->cellModelArray.size(), rows);
  }
}

TEST_F(TradeListBaseTest, TheTotalsSayRefundsOrPaymentAndTheFreight) {
  struct Case {
    int feedback;
    std::string postFee;
    std::string pay;
    std::string totals;
  };
  const std::vector<Case> cases = {
      {0, "0.00", "微信支付", "共3件,合计：¥59.80 (免运费)"},
      {0, "", "微信支付", "共3件,合计：¥59.80 (免运费)"},
      {2, "8.5", "有2笔退款", "共3件,合计：¥59.80 (含运费¥8.5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.totals);
    const auto trade = tradeOf(json::array(), c.feedback, c.postFee);
    EXPECT_EQ(MZOrderBaseViewController::payText(trade), c.pay);
    const auto runs = MZOrderBaseViewController::totalsText(trade);
    EXPECT_EQ(platform::plainText(runs), c.totals);
    // The amount must stay a run of its own at index 1, since it carries its own font; the grey is
    // checked on the last run.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1].text, "¥59.80");
    EXPECT_TRUE(runs[1].font);
    EXPECT_EQ(runs[3].color, platform::Color::rgb255(153, 153, 153));
  }
}

TEST_F(TradeListBaseTest, GoodsAndTotalsOpenTheDetailWithTheListedTradeAndButtonsActOnIt) {
  http->on("GET", "/v2/mzvapp/order/detail").reply(200, "text/html", "<html></html>");
  auto trade = std::make_shared<MZOrderModel>(tradeOf(json::array({item(1, 1)})));
  list->orderlistArray = {trade};
  list->reloadTableview();
  // With one goods row the section is head 0, goods 1, totals 2, buttons 3.
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 2}));  // the totals
  settle();
  auto page = std::dynamic_pointer_cast<MZOrderDetailWebController>(top());
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->orderModel);
  EXPECT_EQ(page->orderModel, trade);  // the listed record itself
  EXPECT_TRUE(sent(orderstest::kTradeGet).empty());  // the trade is handed over, not loaded
  nav->popToViewController(list, false);
  settle();

  // The fixture's buttons: delivery, then the memo. The second acts on element 1.
  auto memo = tapMemoButton(*list->tableView, {0, 3});
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->order, trade);
}

TEST_F(TradeListBaseTest, AnEmptyListShowsThePlaceholderAndPullingRefreshes) {
  list->orderlistArray.clear();
  list->reloadTableview();
  list->checkEmpty();
  settle();
  EXPECT_TRUE(ui::findByText(list->tableView, "没有任何订单哦～"));
  list->orderlistArray = {std::make_shared<MZOrderModel>(tradeOf(json::array()))};
  list->reloadTableview();
  // checkEmpty follows each reload: it takes the placeholder down as well as putting it up.
  list->checkEmpty();
  settle();
  EXPECT_FALSE(ui::findByText(list->tableView, "没有任何订单哦～"));
  EXPECT_TRUE(list->isFirstLoad);
  list->refreshControl->userTriggered();
  EXPECT_EQ(list->refreshes, 1);
}

}  // namespace
