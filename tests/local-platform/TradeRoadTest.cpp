// The trade calls of the order screens, over libcurl to the local platform: its sample trades map
// into the client's models, pages say whether more follow, and the actions change the trade for
// the rest of the run (and refuse a trade in the wrong state).
#include "orders/MZOrderService.h"
#include "tests/local-platform/LocalPlatformTestSupport.h"

namespace lptest {

namespace {

// Turns the callback calls of the order service into plain results for the tests. listed and
// detail ask the platform each time, so calling them after an action shows the changed trade,
// while a model fetched earlier keeps its old values. buttons reduces a trade to the titles of its
// actions, which tell its state.
platform::Result<MZTradePage> listed(const nlohmann::json& parameters, std::int32_t size = MZOrderService::kPageSize) {
  return await<MZTradePage>([&](auto done) { MZOrderService::getTradeListWithPartParams(parameters, size, std::move(done)); });
}

platform::Result<MZOrderModel> detail(const std::string& tid) {
  return await<MZOrderModel>([&](auto done) { MZOrderService::getOrderDetailWithOrderId(tid, std::move(done)); });
}

std::vector<std::string> buttons(const MZOrderModel& trade) {
  std::vector<std::string> out;
  for (const auto& b : trade.button_list) out.push_back(b.tool_title);
  return out;
}

}  // namespace

TEST_F(LocalPlatformTest, TradeListsPageByCategoryStateAndKeyword) {
  signIn();
  choose(11);
  auto categories = await<std::vector<MZOrderCategory>>(
      [](auto done) { MZOrderService::getOrderCategoryWithResultBlock(std::move(done)); });
  ASSERT_TRUE(categories) << categories.error();
  ASSERT_EQ(categories->size(), 2u);
  EXPECT_EQ((*categories)[0].status.size(), 6u);

  // parameters and size are sent; count and hasNext are what that first page must give.
  struct Case {
    nlohmann::json parameters;
    std::int32_t size;
    std::size_t count;
    bool hasNext;
  };
  // The sizes sit on both sides of a page's edge. Nine trades wait for delivery: a page of 8
  // leaves one over, so more follow, while a page of 9 is exactly full and must say that nothing
  // follows. The same holds for all 40 trades.
  const std::vector<Case> cases = {
      {{{"type", "all"}, {"status", "all"}}, 8, 8, true},
      {{{"type", "all"}, {"status", "all"}}, 40, 40, false},
      {{{"type", "all"}, {"status", "tosend"}}, 8, 8, true},
      {{{"type", "all"}, {"status", "tosend"}}, 9, 9, false},
      {{{"type", "safeguard"}, {"status", "refunding"}}, 8, 2, false},
      {{{"status", ""}, {"keyword", "龙井"}}, 40, 14, false},
      {{{"status", ""}, {"type", ""}, {"weixin_user_id", 1002}, {"weixin_user_type", 1}, {"buyer_id", 502}}, 40, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters.dump());
    auto page = listed(c.parameters, c.size);
    ASSERT_TRUE(page) << page.error();
    EXPECT_EQ(page->trades.size(), c.count);
    EXPECT_EQ(page->has_next, c.hasNext);
  }

  auto second = await<MZTradePage>(
      [](auto done) { MZOrderService::getTradeListForSearchWithKeyWord(std::string("龙井"), 2, std::move(done)); });
  ASSERT_TRUE(second) << second.error();
  // The keyword matches 14 trades, as in the table above; the first page takes 8, so the second
  // has 6 and is the last.
  EXPECT_EQ(second->trades.size(), 6u);
  EXPECT_FALSE(second->has_next);
}

TEST_F(LocalPlatformTest, TradeActionsChangeTheTradeForTheRun) {
  signIn();
  choose(11);
  auto toPay = listed({{"type", "all"}, {"status", "topay"}});
  auto toSend = listed({{"type", "all"}, {"status", "tosend"}});
  ASSERT_TRUE(toPay && toSend);
  // Copies from before any action; the price sum and the delivery below count from these old
  // values.
  const auto unpaid = toPay->trades.at(0);
  const auto paid = toSend->trades.at(0);
  EXPECT_EQ(buttons(unpaid), (std::vector<std::string>{"改价", "关闭", "备注"}));
  EXPECT_EQ(buttons(paid), (std::vector<std::string>{"发货", "备注"}));

  auto memo = await<bool>([&](auto done) { MZOrderService::updateTradeMemoWithTid(paid.tid, std::string("加急"), std::move(done)); });
  ASSERT_TRUE(memo) << memo.error();
  // Fetched anew, since paid still has the old memo.
  EXPECT_EQ(detail(paid.tid)->trade_memo, "加急");

  // The price counts from the goods amount before the first change.
  const double goods = std::stod(unpaid.payment) - std::stod(unpaid.post_fee);
  for (const char* change : {"-10.00", "-20.00"}) {
    auto priced = await<bool>([&](auto done) {
      MZOrderService::updateOrderPriceWithOrderId(unpaid.tid, std::string(change), std::string("5.00"), std::move(done));
    });
    ASSERT_TRUE(priced) << priced.error();
  }
  auto changed = detail(unpaid.tid);
  ASSERT_TRUE(changed);
  // The second change replaces the first instead of adding to it. For goods of 100.00 the result
  // is 100 - 20 + 5 = 85, not 75.
  EXPECT_DOUBLE_EQ(std::stod(changed->payment), goods - 20 + 5);
  auto last = await<MZOrderPriceLastUpdateModel>(
      [&](auto done) { MZOrderService::getLastUpdateOfOrderPriceWithOrderId(unpaid.tid, std::move(done)); });
  ASSERT_TRUE(last) << last.error();
  EXPECT_NE(last->operation_id, 0);
  // Still the amount before the first change, even after two. A missing value becomes -1 and fails
  // the comparison.
  EXPECT_DOUBLE_EQ(last->origin_payment.value_or(-1), goods);

  // A paid trade cannot be closed; the same call with the unpaid one succeeds, so the trade's
  // state decides.
  auto refused = await<bool>([&](auto done) { MZOrderService::closeOrderWithOrderId(paid.tid, 1, std::move(done)); });
  EXPECT_FALSE(refused);
  auto closed = await<bool>([&](auto done) { MZOrderService::closeOrderWithOrderId(unpaid.tid, 1, std::move(done)); });
  ASSERT_TRUE(closed) << closed.error();
  EXPECT_EQ(detail(unpaid.tid)->status_str, std::optional<std::string>("已关闭"));

  std::vector<MZOrderProductModel> items;
  for (const auto& item : paid.orders) {
    // Only goods that may still be sent go into the delivery.
    if (item.allow_send) items.push_back(item);
  }
  ASSERT_FALSE(items.empty());
  auto sent = await<bool>([&](auto done) {
    MZOrderService::sendOrderWithOrder(paid, items, std::string(), std::string(), std::move(done));
  });
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_TRUE(*sent);
  auto after = detail(paid.tid);
  ASSERT_TRUE(after);
  // Once everything is sent, the delivery button is gone and only the memo is left.
  EXPECT_EQ(buttons(*after), std::vector<std::string>{"备注"});
  // A page of 40 holds the whole list, so its size is the full count: nine less the one just sent.
  auto again = listed({{"type", "all"}, {"status", "tosend"}}, 40);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->trades.size(), 8u);  // of the sample's nine waiting for delivery
}

}  // namespace lptest
