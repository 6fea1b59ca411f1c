/*
 * Fills the trade cells directly from models and reads back their labels, marks and buttons, with
 * no list screen, table or gateway reply around them. Table cells are reused, so several tests
 * fill the same cell twice and check that nothing of the earlier trade remains. Layout that
 * depends on the screen's width is checked at a width the test sets itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "orders/screens/MZTradeCells.h"
#include "platform/ui/Screen.h"
#include "tests/orders/screens/TradeScreensTestSupport.h"

namespace {

using nlohmann::json;

// Sets no icon, which is why the buttons made from it are expected to draw a title alone.
MZServerCustomPageModel action(const std::string& title) {
  MZServerCustomPageModel row;
  row.tool_title = title;
  row.tool_type = "goto_native:trade_memo";
  return row;
}

TEST(TradeRows, TheHeadRowShowsBuyerStateShortTimeAndMemoMark) {
  // The payment time is shown when there is one, otherwise the creation time. Year and seconds are
  // cut off, so "2015-06-01 10:20:30" becomes "06-01 10:20"; a text too short for that is kept
  // whole. The mark depends only on whether the memo has text.
  struct Case {
    const char* name;
    std::string created, paid, memo;
    std::string time;
    bool markShown;
  };
  const std::vector<Case> cases = {
      {"paid", "2015-05-31 09:00:00", "2015-06-01 10:20:30", "", "06-01 10:20", false},
      {"unpaid", "2015-05-31 09:00:00", "", "急", "05-31 09:00", true},
      {"a short time is shown as received", "2015-05-31", "", "", "2015-05-31", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto trade = orderstest::trade("E1", c.created, c.paid);
    trade.trade_memo = c.memo;
    auto cell = std::make_shared<MZTradeUserCell>();
    cell->setViewsByOrderModel(trade);
    EXPECT_EQ(cell->timeLB->text(), c.time);
    EXPECT_EQ(!cell->commentIV->isHidden(), c.markShown);
    EXPECT_EQ(cell->tidLB->text(), "E1");
    EXPECT_EQ(cell->statusLB->text(), "待发货");
    EXPECT_EQ(cell->userNameLB->titleForState(platform::kStateNormal).value_or(""), "小李");
  }
  auto cell = std::make_shared<MZTradeUserCell>();
  int taps = 0;
  // Set once, before the cell is filled twice: if each filling added its own action to the button,
  // one tap would count 2.
  cell->jumpToProfileBlock = [&](platform::View&) { ++taps; };
  cell->setViewsByOrderModel(orderstest::trade("E1", "2015-05-31 09:00:00"));
  cell->setViewsByOrderModel(orderstest::trade("E2", "2015-05-31 09:00:00"));  // reused: one action still
  cell->layoutIfNeeded();  // as its table lays a row out before it is drawn
  ASSERT_TRUE(mztest::ui::tap(*cell->userNameLB));
  EXPECT_EQ(taps, 1);
}

TEST(TradeRows, ButtonsShareTheWidthAndAReusedRowKeepsNoOldButton) {
  // The buttons divide the screen's width, so it is fixed here: 320 / 3 is about 106.67 for each
  // of three.
  platform::Screen::main().setSize({320, 568});
  auto trade = orderstest::trade("E1", "2015-05-31 09:00:00");
  trade.button_list = {action("改价"), action("备注"), action("发货")};
  auto cell = std::make_shared<MZTradeActionCell>();
  std::vector<long> tapped;
  cell->buttonAction = [&](platform::Button& b) { tapped.push_back(b.tag()); };
  cell->setButtonsByModel(trade);
  ASSERT_EQ(cell->buttons().size(), 3u);
  // Left edges are rounded to whole points, 106.67 to 107 and 213.33 to 213, while the widths stay
  // unrounded.
  const std::vector<double> lefts = {0, 107, 213};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cell->buttons()[i]->frame().x(), lefts[i]);
    EXPECT_NEAR(cell->buttons()[i]->frame().width(), 320.0 / 3, 1e-9);
    // The tag is the button's index in button_list; it is how buttonAction tells which entry was
    // tapped.
    EXPECT_EQ(cell->buttons()[i]->tag(), static_cast<long>(i));
  }
  EXPECT_EQ(cell->buttons()[0]->titleForState(platform::kStateNormal).value_or(""), " 改价");
  // Without an icon the button draws its title alone, nothing over the rows around it.
  EXPECT_FALSE(cell->buttons()[0]->currentImage());
  ASSERT_EQ(cell->separators().size(), 2u);
  // The separators are listed from right to left and keep their fractions, hence the tolerance.
  EXPECT_NEAR(cell->separators()[0]->frame().x(), 213.33, 0.01);
  EXPECT_NEAR(cell->separators()[1]->frame().x(), 106.67, 0.01);
  ASSERT_TRUE(mztest::ui::tap(*cell->buttons()[2]));
  EXPECT_EQ(tapped, std::vector<long>{2});

  // Kept from the first filling, since the cell's own lists are replaced and could not show
  // whether the old views have left it.
  auto earlier = cell->buttons();
  auto lines = cell->separators();
  trade.button_list = {action("备注")};
  cell->setButtonsByModel(trade);
  ASSERT_EQ(cell->buttons().size(), 1u);
  for (const auto& b : earlier) EXPECT_FALSE(b->superview());
  for (const auto& l : lines) EXPECT_FALSE(l->superview());
  earlier = cell->buttons();
  trade.button_list.clear();
  // An empty list must still clear the row, not return early and leave "备注" standing.
  cell->setButtonsByModel(trade);
  EXPECT_TRUE(cell->buttons().empty());
  EXPECT_FALSE(earlier[0]->superview());
}

TEST(TradeRows, DeliveryRowsShowItemsAndReceivers) {
  auto refunding = platform::fromJson<MZOrderProductModel>(orderstest::item(1, 2, false, false, "退款中")).value();
  auto product = std::make_shared<MZProductOfOrderCell>();
  product->setOrderProductModel(refunding);
  EXPECT_FALSE(product->refundGoodsV->isHidden());
  EXPECT_TRUE(product->chooseIV->isHidden());  // not sendable: no mark
  EXPECT_EQ(product->numberLb->text(), "X1");
  // The same cell has just shown a refund, so both states also prove that the refund mark is
  // hidden again and the choice mark brought back.
  for (const char* state : {"", "已发货"}) {
    auto other = platform::fromJson<MZOrderProductModel>(orderstest::item(1, 2, true, false, state)).value();
    product->setOrderProductModel(other);
    EXPECT_TRUE(product->refundGoodsV->isHidden());
    EXPECT_EQ(product->stateLb->text(), state);
    EXPECT_FALSE(product->chooseIV->isHidden());
  }

  // While fetch_detail is present, its name and address are shown; without it the row falls back
  // to the trade's receiver.
  auto pickup = platform::fromJson<MZOrderModel>(orderstest::tradeJson(0)).value();
  auto receiver = std::make_shared<MZOrderReciverInfoCell>();
  receiver->setOrderModel(pickup);
  EXPECT_EQ(receiver->receiverNameLB->text(), "王五");
  EXPECT_EQ(receiver->receiverAddressLB->text(), "浙江省杭州市西湖区门店1号");
  pickup.fetch_detail.reset();
  pickup.receiver_district.reset();  // a missing part is left out
  receiver->setOrderModel(pickup);
  EXPECT_EQ(receiver->receiverNameLB->text(), "李四");
  // The district is skipped without leaving a gap or a placeholder between the city and the
  // street.
  EXPECT_EQ(receiver->receiverAddressLB->text(), "浙江省杭州市文三路1号");

  // 70 is the height for a short comment; one of 400 characters has to make the row taller.
  EXPECT_EQ(MZOrderCommentCell::heightWithComment("短"), 70);
  EXPECT_GT(MZOrderCommentCell::heightWithComment(std::string(400, 'x')), 70);
}

}  // namespace
