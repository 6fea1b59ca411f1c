/*
 * Checks which screen or alert an action on a trade leads to. A button row from the server is
 * first turned into a kind by kindOfButton; orderActionfrom then takes that kind with an object,
 * which is a trade, the button row or nothing, and opens the result from the root screen. Some
 * screens are pushed and others presented in a navigation flow of their own, so the tests look in
 * both places and return to the root between cases.
 */
#include <gtest/gtest.h>

#include "customers/screens/MZContactInfoController.h"
#include "orders/MZCloseOrderViewController.h"
#include "orders/MZOrderChangePriceController.h"
#include "orders/MZOrderCommentViewController.h"
#include "orders/screens/MZOrderActionTool.h"
#include "orders/screens/MZOrderSendController.h"
#include "tests/orders/screens/TradeScreensTestSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

MZServerCustomPageModel button(const std::string& type, const std::string& parameter = "{}") {
  MZServerCustomPageModel row;
  row.tool_title = type;
  row.tool_type = type;
  row.tool_parameter = parameter;
  return row;
}

class TradeActionsTest : public orderstest::TradeScreenTest {
 protected:
  // The default ids of "0" mean no known buyer, so a test that needs a profile has to pass a fans
  // id or a buyer id.
  std::shared_ptr<MZOrderModel> trade(const std::string& type = "FIXED", const std::string& fansId = "0",
                                      std::int64_t fansType = 0, const std::string& buyerId = "0") {
    auto t = std::make_shared<MZOrderModel>(orderstest::trade("E1", "2026-01-01 08:00:00"));
    t->type = type;
    t->fans_info.fans_id = fansId;
    t->fans_info.fans_type = fansType;
    t->fans_info.buyer_id = buyerId;
    return t;
  }
  void act(const std::string& kind, const MZOrderActionTool::Object& object) {
    MZOrderActionTool::orderActionfrom(*root, kind, object);
    settle();
  }
  // A presented screen sits first in its own navigation controller. The result is null when
  // nothing is presented, which makes the casts in the cases fail quietly instead of crashing.
  std::shared_ptr<platform::ViewController> presentedRoot() {
    auto flow = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
    return flow ? flow->viewControllers().front() : nullptr;
  }
  // Undoes both ways of opening, presented and pushed, so that the next case starts from the root
  // alone.
  void reset() {
    if (nav->presentedViewController()) nav->dismissViewController(false);
    nav->popToRootViewController(false);
    settle();
  }
};

TEST_F(TradeActionsTest, EachServerButtonReachesItsScreen) {
  http->on("POST", orderstest::gateway(orderstest::kTradeGet))
      .json(orderstest::tradeReply(orderstest::tradeWith("E1", json::array())));
  // The error says that no price change is on record; the price screen has to open all the same.
  http->on("GET", orderstest::gateway("mzv.trade.price.lastupdate/1.0.0/get"))
      .json(orderstest::gatewayError(50000, "没有改价记录"));
  struct Case {
    // A function, because it must look at the navigation after the action has run, not when the
    // table is built.
    const char* type;
    std::function<bool()> opened;
  };
  const std::vector<Case> cases = {
      {"goto_native:trade_change_price",
       [&] { return std::dynamic_pointer_cast<MZOrderChangePriceController>(presentedRoot()) != nullptr; }},
      {"goto_native:trade_close", [&] { return std::dynamic_pointer_cast<MZCloseOrderViewController>(presentedRoot()) != nullptr; }},
      {"goto_native:trade_memo",
       [&] { return std::dynamic_pointer_cast<MZOrderCommentViewController>(presentedRoot()) != nullptr; }},
      {"goto_native:trade_send_goods", [&] {
         auto send = std::dynamic_pointer_cast<MZOrderSendController>(top());
         return send && send->order_tid == "E1";
       }},
      {"goto_native:PROMOCARD", [&] { return top() == root && !nav->presentedViewController(); }},
      {"link:", [&] { return top() == root && !nav->presentedViewController(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // The comparison goes through std::string because c.type is a plain pointer, and == on two of
    // those would compare addresses. The link row carries an address, yet the table expects it to
    // open no screen.
    const auto row = button(c.type, c.type == std::string("link:") ? R"({"detail_url":"http://127.0.0.1:1/x"})" : "{}");
    const auto kind = MZOrderActionTool::kindOfButton(row);
    // A row without a kind becomes the empty kind, which must open nothing.
    act(kind.value_or(""), trade());
    EXPECT_TRUE(c.opened());
    reset();
  }
}

TEST_F(TradeActionsTest, AnAlertButtonShowsItsOneButton) {
  // The row names two buttons, but only the one under confirm is shown; the one under cancle is
  // left out. The alert takes its words from the row itself, so the row is passed as the object in
  // place of a trade.
  const auto row = button("alert:", R"({"title":"t","message":"本订单由供货商发货","confirm":{"name":"知道了","click":"back:"},"cancle":{"name":"取消","click":"back:"}})");
  ASSERT_EQ(MZOrderActionTool::kindOfButton(row), std::string(kMarketActionAlert));
  act(kMarketActionAlert, row);
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "本订单由供货商发货");
  EXPECT_EQ(alert->buttons, std::vector<std::string>{"知道了"});
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  settle();
  EXPECT_FALSE(ui::visibleAlert());
}

TEST_F(TradeActionsTest, TheBuyersProfileByTheTradesKind) {
  struct Case {
    const char* name;
    std::shared_ptr<MZOrderModel> trade;
    std::optional<std::string> registerType;  // none: the alert
    std::optional<std::int32_t> fansId, buyerId;
    std::int32_t externalId;
  };
  // The trade's type is looked at first: BULK_PURCHASE makes a reseller even with fans type 5.
  // After that, fans type 1 or 9 goes by the fans id and ignores the buyer id (13 and 5 give fan
  // 13), while type 0 goes by the buyer id. Whatever fits none of these gets the alert, as type 2
  // does although it has both ids. Only the reseller carries an external id.
  const std::vector<Case> cases = {
      {"reseller, whatever its fans type", trade("BULK_PURCHASE", "31", 5), "fenxiao", 31, std::nullopt, 31},
      {"WeChat follower", trade("FIXED", "12", 1, "0"), "weixin", 12, std::nullopt, 0},
      {"type 9 follows on WeChat too", trade("FIXED", "13", 9, "5"), "weixin", 13, std::nullopt, 0},
      {"platform buyer by buyer id", trade("FIXED", "0", 0, "88"), "pelora", std::nullopt, 88, 0},
      {"no ids", trade("FIXED", "0", 1, "0"), std::nullopt, std::nullopt, std::nullopt, 0},
      {"another fans type", trade("FIXED", "12", 2, "3"), std::nullopt, std::nullopt, std::nullopt, 0},
      {"no trade", nullptr, std::nullopt, std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The replies must be scripted before the action, since the profile loads as it opens. The
    // trade is read only when a register type is expected, which keeps the null trade of the last
    // case from being dereferenced.
    if (c.registerType) scriptProfileLoads(c.fansId.value_or(0), c.buyerId.value_or(0), c.trade->fans_info.fans_type, *c.registerType);
    act(kOrderCellActionGoToNativeFANSPROFILE, c.trade);
    auto profile = std::dynamic_pointer_cast<MZContactInfoController>(top());
    if (!c.registerType) {
      EXPECT_FALSE(profile);
      auto alert = ui::visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message, "无法获取该用户信息");
      // The alert has to be closed before the next case, or that case could find this one instead
      // of its own. Nothing was pushed, so no reset is needed.
      ASSERT_TRUE(ui::pressAlertButton("知道了"));
      settle();
      continue;
    }
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->registerType(), *c.registerType);
    EXPECT_EQ(profile->fans_id, c.fansId);
    EXPECT_EQ(profile->buyer_id, c.buyerId);
    EXPECT_EQ(profile->external_id, c.externalId);
    EXPECT_EQ(profile->fans_name, c.trade->fans_info.fans_nickname);
    reset();
  }
}

// A trade screen without its trade would act on nothing: it does not open.
TEST_F(TradeActionsTest, TradeKindsWithoutATradeOpenNothing) {
  for (const char* kind : {kOrderCellActionGoToNativeCHANGEPRICE, kOrderCellActionGoToNativeCLOSEORDER,
                           kOrderCellActionGoToNativeCOMMENT, kOrderCellActionGoToNativeSENDGOODS}) {
    SCOPED_TRACE(kind);
    act(kind, std::monostate{});
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(top(), root);
  }
}

TEST_F(TradeActionsTest, TheCloseScreensBuyerNameOpensTheProfileInTheCloseFlow) {
  act(kOrderCellActionGoToNativeCLOSEORDER, trade("FIXED", "12", 1));
  auto close = std::dynamic_pointer_cast<MZCloseOrderViewController>(presentedRoot());
  ASSERT_TRUE(close);
  scriptProfileLoads(12, 0, 1, "weixin");
  ASSERT_TRUE(ui::tapButton("小李", close->tableView));
  settle();
  // The profile belongs on top of the presented flow, over the close screen. Pushed on the
  // navigation controller below, it would be hidden behind that flow.
  auto flow = std::dynamic_pointer_cast<platform::NavigationController>(nav->presentedViewController());
  ASSERT_TRUE(flow);
  EXPECT_TRUE(std::dynamic_pointer_cast<MZContactInfoController>(flow->viewControllers().back()));
}

}  // namespace
