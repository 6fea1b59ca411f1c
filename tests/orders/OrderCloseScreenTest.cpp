/*
 * Takes the close-order screen through its flow: choosing a reason on a second screen, sending the
 * close request to a stubbed gateway, and leaving once the success alert is confirmed. The screen
 * is presented over the root inside a navigation controller, and the reason chooser is pushed on
 * that same controller. Further tests cover the look of the reason row, the order summary, a
 * failed load of the reasons and the short time format.
 */
#include <gtest/gtest.h>

#include "orders/MZCloseOrderViewController.h"
#include "orders/MZOrderTime.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/orders/OrderScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using orderstest::gateway;
using orderstest::OrderScreenTest;

constexpr const char* kReasons = "xsm.trade.closereasons/1.0.0/get";
constexpr const char* kClose = "mzv.trade/1.0.0/close";

// Two reasons, so that the tests can pick the second: row 1 has id 12, which must turn up in the
// close request.
json reasons() {
  return {{"response",
           {{"close_reasons",
             json::array({{{"id", 11}, {"close_reason", "买家不想买了"}}, {{"id", 12}, {"close_reason", "无法联系买家"}}})}}}};
}

class CloseScreenTest : public OrderScreenTest {
 protected:
  std::shared_ptr<MZCloseOrderViewController> open(MZOrderModel trade = orderstest::trade("E1", "2026-01-01 08:00:00")) {
    screen = MZCloseOrderViewController::initWithOrderData(trade);
    present(screen);
    return screen;
  }
  // Looked up afresh on each call, and null when nothing is presented or what is presented is not
  // a navigation controller.
  std::shared_ptr<platform::NavigationController> flow() {
    return std::dynamic_pointer_cast<platform::NavigationController>(root->presentedViewController());
  }
  // Returns void because gtest's ASSERT macros need it. A failed ASSERT leaves just this helper,
  // and the calling test runs on.
  void openChooser() {
    ASSERT_TRUE(ui::selectRow(*screen->tableView, {0, 0}));
    settle();
    ASSERT_EQ(flow()->viewControllers().back(), screen->chooseCloseReasonVC);
  }
  std::shared_ptr<MZCloseOrderViewController> screen;
};

TEST_F(CloseScreenTest, ClosingWithAChosenReason) {
  http->on("POST", gateway(kReasons)).json(reasons());
  // The stub is kept by reference so that its answer can be changed later: the first close is
  // refused, the second accepted.
  auto& close = http->on("POST", gateway(kClose)).json(orderstest::gatewayError(50001, "订单已付款"));
  open();
  EXPECT_EQ(screen->title(), "关闭订单");
  // "取消" is the app's grey text bar button, not the system's blue.
  const auto cancel = ui::drawnColour(*screen->view()->window(), "取消");
  EXPECT_EQ(cancel.red8(), 80);
  EXPECT_EQ(cancel.blue8(), 80);
  EXPECT_TRUE(ui::findByText(screen->tableView, "请选择关闭理由"));
  // Without a reason the button must stop at a toast; no close request may go out.
  ASSERT_TRUE(ui::tapButton("确定关闭"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"关闭理由不能为空"});
  EXPECT_TRUE(sent(kClose).empty());

  openChooser();
  auto chooser = screen->chooseCloseReasonVC;
  EXPECT_EQ(chooser->title(), "选择关闭订单理由");
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, 1}));
  settle();
  EXPECT_EQ(flow()->viewControllers().back(), screen);
  EXPECT_TRUE(ui::findByText(screen->tableView, "无法联系买家"));

  // The mark stays; taking it away keeps the chooser and the reason chosen before.
  openChooser();
  EXPECT_EQ(chooser->checkedRow, 1);
  // Tapping the marked row takes the mark away, and checkedRow goes to -1. Unlike a choice, this
  // does not pop, so the test has to go back by hand.
  ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, 1}));
  settle();
  EXPECT_EQ(chooser->checkedRow, -1);
  EXPECT_EQ(flow()->viewControllers().back(), chooser);
  ASSERT_TRUE(ui::tapBack(*flow()));
  settle();
  EXPECT_TRUE(ui::findByText(screen->tableView, "无法联系买家"));

  // The gateway's own message is shown and the screen stays open, so the user can try again with
  // the same reason.
  ASSERT_TRUE(ui::tapButton("确定关闭"));
  settle();
  EXPECT_EQ(toasts(), std::vector<std::string>{"订单已付款"});
  EXPECT_TRUE(presenting());

  close.json({{"response", {{"is_success", true}}}});
  ASSERT_TRUE(ui::tapButton("确定关闭"));
  settle();
  const auto closes = sent(kClose);
  // The refused attempt counts too, so the accepted one is at index 1. It carries the id of the
  // reason and not its row, as the text "12", even though the mark was removed in the chooser
  // meanwhile.
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[1].at("tid"), "E1");
  EXPECT_EQ(closes[1].at("close_reason_id"), "12");
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "订单已成功关闭");
  // Success does not close the screen by itself; confirming the alert does.
  ASSERT_TRUE(ui::pressAlertButton("好的"));
  settle();
  EXPECT_FALSE(presenting());
}

// The reason row reads in the screen's grey at 14 points, its title and reason each 5 points
// further out than a standard row's on this phone.
TEST_F(CloseScreenTest, TheReasonRowReadsInGreyAtFourteenPointsSetWideApart) {
  open();
  auto row = screen->tableView->cellForRow({0, 0});
  ASSERT_TRUE(row);
  // Frames are read below, so the pending layout has to run first.
  row->layoutIfNeeded();
  const auto title = std::dynamic_pointer_cast<platform::Label>(ui::findByText(row, "关闭理由"));
  const auto reason = std::dynamic_pointer_cast<platform::Label>(ui::findByText(row, "请选择关闭理由"));
  ASSERT_TRUE(title && reason);
  for (const auto& label : {title, reason}) {
    EXPECT_EQ(label->font(), platform::Font::system(14));
    EXPECT_EQ(label->textColor(), platform::Color::rgb255(80, 80, 80));
  }
  EXPECT_DOUBLE_EQ(title->frame().x(), platform::TableViewCell::kMargin - 5);
  EXPECT_DOUBLE_EQ(reason->frame().maxX(), row->contentView()->bounds().width() - platform::TableViewCell::kMargin + 5);
}

// The trade is filled up to three goods, but the summary lists two: one trade row, two goods and
// the totals make 4 rows.
TEST_F(CloseScreenTest, TheSummaryShowsTwoGoodsAndTheTradeTotals) {
  auto trade = orderstest::trade("E1", "2026-01-01 08:00:00");
  ASSERT_FALSE(trade.orders.empty());
  while (trade.orders.size() < 3) trade.orders.push_back(trade.orders.front());
  trade.num = 3;
  trade.payment = "58.00";
  trade.post_fee = "8.00";
  open(trade);
  EXPECT_EQ(screen->tableView->numberOfRows(1), 4);  // trade row, two goods, totals
  EXPECT_TRUE(ui::findByText(screen->tableView, "共3件，合计：¥58.00 (含运费 ¥8.00)"));
  // A freight of "0.00" and an empty one both read as free.
  EXPECT_EQ(MZCloseOrderViewController::totalText(1, "5.00", "0.00"), "共1件，合计：¥5.00 (免运费)");
  EXPECT_EQ(MZCloseOrderViewController::totalText(1, "5.00", ""), "共1件，合计：¥5.00 (免运费)");
  EXPECT_TRUE(ui::findByText(screen->tableView, "01-01 08:00"));

  // The goods rows show their thumbnails; the totals row its bold amount and grey freight.
  for (long row : {1L, 2L}) {
    SCOPED_TRACE(row);
    // The row is scrolled into view first, because a table has cells for the rows it is showing
    // and might return none otherwise.
    screen->tableView->scrollToRow({1, row}, platform::TableScrollPosition::None, false);
    auto cell = screen->tableView->cellForRow({1, row});
    ASSERT_TRUE(cell);
    std::vector<std::shared_ptr<platform::ImageView>> pictures;
    // A cell may contain other image views, so those with a URL are counted. Row 0 is the trade
    // row, which is why goods row 1 shows orders[0].
    for (const auto& v : platform::findViews<platform::ImageView>(cell)) {
      if (!v->imageURL().empty()) pictures.push_back(v);
    }
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->imageURL(), trade.orders[static_cast<std::size_t>(row - 1)].pic_thumb_path);
    EXPECT_EQ(pictures[0]->layer().borderWidth(), 0.5);
  }
  screen->tableView->scrollToRow({1, 3}, platform::TableScrollPosition::None, false);
  auto totals = std::dynamic_pointer_cast<platform::Label>(ui::findByText(screen->tableView, "共3件，合计：¥58.00 (含运费 ¥8.00)"));
  ASSERT_TRUE(totals);
  // The line is built from styled runs. The amount is the second and the freight the fourth, so
  // adding or joining a run shifts these indexes.
  const auto& runs = totals->attributedText();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[1].text, "¥58.00");
  EXPECT_TRUE(runs[1].font);
  EXPECT_EQ(runs[3].text, "(含运费 ¥8.00)");
  EXPECT_EQ(runs[3].color, platform::Color::rgb255(153, 153, 153));
}

// The chooser still opens when the reasons time out; it stays empty and a toast gives the default
// text, since there is no gateway message to show.
TEST_F(CloseScreenTest, ReasonsFailToLoadWithTheDefaultText) {
  http->on("POST", gateway(kReasons)).fail(platform::Error::kTimedOut);
  open();
  openChooser();
  EXPECT_EQ(toasts(), std::vector<std::string>{"获取数据失败"});
  EXPECT_EQ(screen->chooseCloseReasonVC->tableView->numberOfRows(0), 0);
}

// A time shorter than the full form is shown as received instead of being cut outside the text.
TEST(OrderShortTime, CutsOnlyTheFullForm) {
  struct Case {
    const char* created;
    const char* paid;
    const char* shown;
  };
  // The paid time wins when it is not empty. From the 19 characters of "2026-01-02 09:30:15" the
  // year with its dash and the seconds are dropped, leaving "01-02 09:30". Shorter texts pass
  // through unchanged, and two empty ones give an empty text.
  const std::vector<Case> cases = {
      {"2026-01-01 08:00:00", "", "01-01 08:00"},
      {"2026-01-01 08:00:00", "2026-01-02 09:30:15", "01-02 09:30"},
      {"2026-01-01", "", "2026-01-01"},
      {"", "2026-1-2", "2026-1-2"},
      {"", "", ""},
      {"2026", "", "2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.created + std::string("|") + c.paid);
    EXPECT_EQ(MZOrderShortTime(c.created, c.paid), c.shown);
  }
}

}  // namespace
